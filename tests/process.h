// The program as a process, on POSIX and on Win32: started with exact bytes on its
// standard streams, driven live over pipes, or given files, a shared file or closed streams.
#ifndef MENIU_TESTS_PROCESS_H
#define MENIU_TESTS_PROCESS_H

#include <chrono>
#include <cstdint>
#include <string>

// A file that the test writes, the program reads from, and the test reads on from where
// the program left off: the two share its offset. It is gone when this goes.
class SharedFile {
 public:
  explicit SharedFile(const std::string& bytes);
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  bool ok() const { return ok_; }
  std::string ReadRest();
  // Lets every program that the test starts inherit it, as a careless parent would.
  void LetInherit();
  std::intptr_t handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
  bool ok_ = false;
};

// What one standard stream of the program is: a pipe of the test's, a file, a shared file,
// or none at all.
struct Stream {
  enum Kind { kPipe, kFile, kShared, kClosed };
  Kind kind = kPipe;
  std::string path;                  // kFile
  const SharedFile* file = nullptr;  // kShared

  static Stream Pipe() { return {}; }
  static Stream File(const std::string& path) { return {kFile, path, nullptr}; }
  static Stream Shared(const SharedFile& file) { return {kShared, "", &file}; }
  static Stream Closed() { return {kClosed, "", nullptr}; }
};

class Child {
 public:
  // How long one run may take, from its start to its exit status, well inside the test's
  // timeout: long enough for a wine program to start on a loaded machine.
  static constexpr int kLimitSeconds = 30;

  // `quiet_pipes`: on POSIX a write to a pipe that nobody reads fails with EPIPE instead
  // of killing the program with SIGPIPE (Windows has no such signal). The program gets its
  // three standard streams and no other descriptor or handle of the test's.
  Child(const std::string& program, const Stream& in, const Stream& out, bool quiet_pipes = false,
        int limit_seconds = kLimitSeconds);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Empty when it started; else why not.
  const std::string& start_failure() const { return start_failure_; }
  // Empty while the run went as a run can; else what went wrong: a stream still open or the
  // program still running at the run's deadline, or a wait that failed.
  const std::string& run_failure() const { return run_failure_; }

  bool Send(const std::string& bytes);
  // Closes the test's end of the pipe on standard stream `fd`.
  void Close(int fd);
  // What came on stream `fd` (1 or 2) before its end or the run's deadline.
  std::string Receive(int fd) { return Receive(fd, nullptr); }
  // Stops as soon as what came is `expected` or cannot become it: a wrong reply fails at
  // once rather than wait for bytes that will not come.
  std::string Receive(int fd, const std::string& expected) { return Receive(fd, &expected); }
  // The exit status, or -1 when there is none: then run_failure() says why.
  int Wait();

 private:
  std::string Receive(int fd, const std::string* expected);
  void RunFailed(const std::string& what);

  std::intptr_t process_ = -1;  // a pid, or a HANDLE
  std::intptr_t ends_[3] = {-1, -1, -1};
  bool waited_ = false;
  int limit_seconds_;
  std::chrono::steady_clock::time_point deadline_;
  std::string start_failure_;
  std::string run_failure_;
};

#endif
