// Starts the program with exact bytes or files on its three standard streams and drives
// it, with a deadline on every run: the Win32 half, then the POSIX half.
#include "process.h"

#include <algorithm>
#include <chrono>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// POSIX leaves it to the program to declare this; posix_spawn is given it below, so the child runs
// with the test's own environment.
extern char** environ;
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Whether reading on can still give `expected`.
bool Wanted(const std::string& got, const std::string* expected) {
  // A null `expected` reads on to the stream's end. Otherwise reading stops at full length or at
  // the first wrong byte: with "abc" expected, "ab" reads on, while "abc" and "ax" stop, so a
  // wrong answer fails at once and does not wait for the deadline.
  return !expected || (got.size() < expected->size() && expected->compare(0, got.size(), got) == 0);
}

const char* const kStreamNames[3] = {"standard input", "standard output", "standard error"};

}  // namespace

void Child::RunFailed(const std::string& what) {
  // One failure met by several calls is told once; different ones are joined, as "a; b".
  if (run_failure_.find(what) == std::string::npos)
    run_failure_ += (run_failure_.empty() ? "" : "; ") + what;
}

#ifdef _WIN32

namespace {

// Handles are kept as integers so that the same members serve both halves; -1 stands for none.
HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t FromHandle(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

// Makes a handle inheritable from its creation, which the child's ends of the streams must be.
SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

}  // namespace

SharedFile::SharedFile(const std::string& bytes) {
  char path[MAX_PATH];
  // With 0 as its number, GetTempFileNameA creates the file to reserve the name, so the open below
  // must accept an existing file: CREATE_ALWAYS.
  if (!GetTempFileNameA(".", "mnu", 0, path)) return;
  // The program gets a duplicate of this handle: one file object, so one offset.
  const HANDLE file = CreateFileA(
      path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // Stored before the write is tried, so that the destructor closes the handle, and with it
  // deletes the file, even when the write fails.
  handle_ = FromHandle(file);
  DWORD written = 0;
  // The offset goes back to 0, or the program would start reading at the end of the file.
  // SetFilePointer returns the new position, hence the comparison with 0.
  ok_ = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0;
}

SharedFile::~SharedFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

void SharedFile::LetInherit() {
  SetHandleInformation(AsHandle(handle_), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

// Reads from the offset shared with the program, so it gives exactly the bytes that the program
// left unread. At the end of the file ReadFile succeeds with n at 0.
std::string SharedFile::ReadRest() {
  std::string rest;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(AsHandle(handle_), buffer, sizeof buffer, &n, nullptr) && n > 0) {
    rest.append(buffer, n);
  }
  return rest;
}

// Makes the child's ends of the streams, lists them as the handles to inherit, starts the process
// and closes this side's copies. The unnamed flag is for SIGPIPE, which Win32 lacks. The deadline
// counts from here, and every later Receive() and Wait() shares it.
Child::Child(const std::string& program, const Stream& in, const Stream& out, bool,
             int limit_seconds)
    : limit_seconds_(limit_seconds), deadline_(Clock::now() + std::chrono::seconds(limit_seconds)) {
  HANDLE theirs[3] = {nullptr, nullptr, nullptr};
  const Stream streams[3] = {in, out, Stream::Pipe()};
  for (int fd = 0; fd < 3 && start_failure_.empty(); ++fd) {
    const Stream& stream = streams[fd];
    switch (stream.kind) {
      case Stream::kPipe: {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inherited, 0)) {
          start_failure_ = "cannot make a pipe";
          break;
        }
        const HANDLE ours = fd == 0 ? write : read;
        theirs[fd] = fd == 0 ? read : write;
        // CreatePipe made both ends inheritable. A child that held the write end of its own input
        // would not see that input end.
        SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
        ends_[fd] = FromHandle(ours);
        break;
      }
      case Stream::kFile:
        // Backup semantics let a folder be opened too.
        theirs[fd] = CreateFileA(stream.path.c_str(), fd == 0 ? GENERIC_READ : GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (theirs[fd] == INVALID_HANDLE_VALUE) {
          // The loops below take null, not INVALID_HANDLE_VALUE, to mean no handle.
          theirs[fd] = nullptr;
          start_failure_ = "cannot open " + stream.path;
        }
        break;
      case Stream::kShared:
        if (!DuplicateHandle(GetCurrentProcess(), AsHandle(stream.file->handle()),
                             GetCurrentProcess(), &theirs[fd], 0, TRUE, DUPLICATE_SAME_ACCESS)) {
          start_failure_ = "cannot share the input file";
        }
        break;
      case Stream::kClosed:
        break;  // no handle at all
    }
  }
  // Only the three streams are inherited, not every inheritable handle of the test's.
  HANDLE passed[3];
  DWORD count = 0;
  for (HANDLE h : theirs) {
    // A closed stream leaves no gap: with standard input closed, `passed` holds output and error,
    // and `count` is 2.
    if (h) passed[count++] = h;
  }
  SIZE_T size = 0;
  // This first call is expected to fail: it only gives the size that the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string list_bytes(size, '\0');
  const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(&list_bytes[0]);
  const bool listed =
      start_failure_.empty() && InitializeProcThreadAttributeList(list, 1, 0, &size);
  if (start_failure_.empty() && !listed)
    start_failure_ = "cannot make the list of inherited handles";
  if (listed && count &&
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, passed,
                                 count * sizeof(HANDLE), nullptr, nullptr)) {
    start_failure_ =
        "cannot list the inherited handles (error " + std::to_string(GetLastError()) + ")";
  }
  if (start_failure_.empty()) {
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = theirs[0];
    startup.StartupInfo.hStdOutput = theirs[1];
    startup.StartupInfo.hStdError = theirs[2];
    startup.lpAttributeList = list;
    // The quotes keep a path with blanks as one argument. CreateProcess may write to the command
    // line, so it gets a buffer of its own.
    std::string command = "\"" + program + "\"";
    PROCESS_INFORMATION info{};
    if (CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, count > 0,
                       EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                       &info)) {
      CloseHandle(info.hThread);
      process_ = FromHandle(info.hProcess);
    } else {
      start_failure_ =
          "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
    }
  }
  if (listed) DeleteProcThreadAttributeList(list);
  // Done whether the start worked or not. While this process held a write end of the output pipes,
  // Receive() would not see them end when the program exits.
  for (HANDLE h : theirs) {
    if (h) CloseHandle(h);
  }
}

Child::~Child() {
  for (std::intptr_t& end : ends_) {
    if (end != -1) CloseHandle(AsHandle(end));
  }
  if (process_ != -1) {
    // A program that Wait() did not see end, after a timeout for one, is ended here, so that none
    // outlives its Child.
    if (!waited_) TerminateProcess(AsHandle(process_), 255);
    WaitForSingleObject(AsHandle(process_), INFINITE);
    CloseHandle(AsHandle(process_));
  }
}

bool Child::Send(const std::string& bytes) {
  DWORD written = 0;
  return ends_[0] != -1 &&
         WriteFile(AsHandle(ends_[0]), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

void Child::Close(int fd) {
  if (ends_[fd] != -1) CloseHandle(AsHandle(ends_[fd]));
  // Forgetting the handle makes a second Close(), and the destructor, skip it. Closing stream 0 is
  // how the program gets the end of its input.
  ends_[fd] = -1;
}

std::string Child::Receive(int fd, const std::string* expected) {
  std::string got;
  const HANDLE pipe = AsHandle(ends_[fd]);
  // Anonymous pipes have no wait with a timeout: look, and sleep while nothing came.
  while (ends_[fd] != -1 && Wanted(got, expected)) {
    DWORD ready = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr)) break;  // the end
    if (ready == 0) {
      // The deadline is looked at only when the pipe is empty, so bytes that have already come are
      // still read after it.
      if (Clock::now() >= deadline_) {
        RunFailed(std::string(kStreamNames[fd]) + " was still open after " +
                  std::to_string(limit_seconds_) + " s");
        break;
      }
      Sleep(1);
      continue;
    }
    char buffer[4096];
    std::size_t want = std::min<std::size_t>(sizeof buffer, ready);
    // Bytes beyond `expected` stay in the pipe for the next call: with 10 expected, 4 got and 50
    // ready, 6 are read.
    if (expected) want = std::min(want, expected->size() - got.size());
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, static_cast<DWORD>(want), &n, nullptr) || n == 0) break;
    got.append(buffer, n);
  }
  return got;
}

int Child::Wait() {
  if (process_ == -1) return -1;
  // Past the deadline this is negative; it is raised to 0 below, since as a DWORD it would become
  // a very long wait.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  const DWORD waited = WaitForSingleObject(
      AsHandle(process_), static_cast<DWORD>(std::max<long long>(0, left.count())));
  if (waited == WAIT_TIMEOUT) {
    RunFailed("it was still running after " + std::to_string(limit_seconds_) + " s");
    return -1;
  }
  DWORD status = 0;
  if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(AsHandle(process_), &status)) {
    RunFailed("its exit status could not be read (error " + std::to_string(GetLastError()) + ")");
    return -1;
  }
  waited_ = true;
  // A status such as 0xC0000409 comes out negative; a caller that wants the code casts it back to
  // unsigned.
  return static_cast<int>(status);
}

#else

namespace {

// What is left of the time until `until`, in milliseconds, for poll.
int Left(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  // Rounds down, so 0.4 ms gives 0; past the deadline it is 0 too, because poll takes a negative
  // timeout as no limit.
  return std::max(0, static_cast<int>(left.count()));
}

}  // namespace

SharedFile::SharedFile(const std::string& bytes) {
  char path[] = "meniu-input-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (fd < 0) return;
  // The name goes at once and the open descriptor keeps the file, so nothing is left behind even
  // if the test is killed.
  unlink(path);
  handle_ = fd;
  ok_ = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        lseek(fd, 0, SEEK_SET) == 0;
}

SharedFile::~SharedFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

// Clears FD_CLOEXEC, so that an exec by itself would keep the descriptor; Child's constructor
// still keeps it from the program it starts, except as one of the three streams.
void SharedFile::LetInherit() { fcntl(static_cast<int>(handle_), F_SETFD, 0); }

std::string SharedFile::ReadRest() {
  std::string rest;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(static_cast<int>(handle_), buffer, sizeof buffer)) > 0) {
    rest.append(buffer, static_cast<std::size_t>(n));
  }
  return rest;
}

// The actions are only recorded here; posix_spawn carries them out in the child, in the order they
// were added. The streams must therefore be set up before everything from 3 up is closed.
Child::Child(const std::string& program, const Stream& in, const Stream& out, bool quiet_pipes,
             int limit_seconds)
    : limit_seconds_(limit_seconds), deadline_(Clock::now() + std::chrono::seconds(limit_seconds)) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::vector<int> theirs;
  const Stream streams[3] = {in, out, Stream::Pipe()};
  for (int fd = 0; fd < 3; ++fd) {
    const Stream& stream = streams[fd];
    switch (stream.kind) {
      case Stream::kPipe: {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
          start_failure_ = "cannot make a pipe";
          break;
        }
        const int ours = fd == 0 ? pipe_ends[1] : pipe_ends[0];
        const int child = fd == 0 ? pipe_ends[0] : pipe_ends[1];
        fcntl(ours, F_SETFD, FD_CLOEXEC);
        // The copy that dup2 makes at `fd` does not carry this flag, so the program keeps its
        // stream and loses the spare descriptor.
        fcntl(child, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, child, fd);
        ends_[fd] = ours;
        theirs.push_back(child);
        break;
      }
      case Stream::kFile:
        // The file is opened in the child, so a path that cannot be opened shows when the program
        // is started, not here. Nothing creates it: it must exist.
        posix_spawn_file_actions_addopen(&actions, fd, stream.path.c_str(),
                                         fd == 0 ? O_RDONLY : O_WRONLY, 0);
        break;
      case Stream::kShared:
        posix_spawn_file_actions_adddup2(&actions, static_cast<int>(stream.file->handle()), fd);
        break;
      case Stream::kClosed:
        posix_spawn_file_actions_addclose(&actions, fd);
        break;
    }
  }
  // Only the three streams are passed on, not what the test itself inherited.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#else
  for (int fd = 3; fd < 1024; ++fd) {
    // Marked, not closed, as the test goes on using its own descriptors.
    if (fcntl(fd, F_GETFD) != -1) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
#endif
  // A program that quits early must fail the test, not kill it with SIGPIPE. The child
  // inherits the ignored signal unless it is set back to the default.
  signal(SIGPIPE, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // With `quiet_pipes` the program keeps SIGPIPE ignored, and its write to a closed pipe fails
  // with EPIPE instead of killing it.
  if (!quiet_pipes) {
    sigset_t pipe_signals;
    sigemptyset(&pipe_signals);
    sigaddset(&pipe_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (start_failure_.empty()) {
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    // posix_spawn returns the error number itself and need not set errno.
    if (failed) {
      start_failure_ = "cannot start " + program + " (error " + std::to_string(failed) + ")";
    } else {
      process_ = pid;
    }
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : theirs) close(fd);
}

Child::~Child() {
  for (std::intptr_t& end : ends_) {
    if (end != -1) close(static_cast<int>(end));
  }
  // Once waitpid has reaped the program, its number may belong to another process, which must not
  // be killed.
  if (process_ != -1 && !waited_) {
    kill(static_cast<pid_t>(process_), SIGKILL);
    waitpid(static_cast<pid_t>(process_), nullptr, 0);
  }
}

bool Child::Send(const std::string& bytes) {
  return ends_[0] != -1 && write(static_cast<int>(ends_[0]), bytes.data(), bytes.size()) ==
                               static_cast<ssize_t>(bytes.size());
}

void Child::Close(int fd) {
  if (ends_[fd] != -1) close(static_cast<int>(ends_[fd]));
  ends_[fd] = -1;
}

std::string Child::Receive(int fd, const std::string* expected) {
  std::string got;
  while (ends_[fd] != -1 && Wanted(got, expected)) {
    pollfd ready{static_cast<int>(ends_[fd]), POLLIN, 0};
    // The added millisecond makes up for Left() rounding down; without it the last fraction before
    // the deadline would be spent in polls that return at once.
    const int polled = poll(&ready, 1, Left(deadline_) + 1);
    if (polled == 0 && Clock::now() >= deadline_) {
      RunFailed(std::string(kStreamNames[fd]) + " was still open after " +
                std::to_string(limit_seconds_) + " s");
      break;
    }
    // A poll broken off by a signal, or one that ended just short of the deadline, is tried again.
    if (polled <= 0) continue;
    char buffer[4096];
    std::size_t want = sizeof buffer;
    if (expected) want = std::min(want, expected->size() - got.size());
    const ssize_t n = read(static_cast<int>(ends_[fd]), buffer, want);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

int Child::Wait() {
  if (process_ == -1) return -1;
  int raw = 0;
  pid_t waited = 0;
  // waitpid has no timeout: WNOHANG gives 0 while the program runs, so it is asked about once a
  // millisecond until the deadline.
  while ((waited = waitpid(static_cast<pid_t>(process_), &raw, WNOHANG)) == 0) {
    if (Clock::now() >= deadline_) {
      RunFailed("it was still running after " + std::to_string(limit_seconds_) + " s");
      return -1;
    }
    usleep(1000);
  }
  if (waited == -1) {
    const int error = errno;
    if (error == ECHILD) waited_ = true;  // nothing left to kill
    RunFailed(std::string("its exit status could not be read: waitpid: ") + std::strerror(error));
    return -1;
  }
  // Set before the signal is looked at, since a killed program has been reaped too.
  waited_ = true;
  if (WIFSIGNALED(raw)) {
    RunFailed("it was killed by signal " + std::to_string(WTERMSIG(raw)));
    return -1;
  }
  // Only the low 8 bits of an exit status reach here, so it is 0 to 255 and cannot be taken for
  // the -1 of a failed run.
  return WEXITSTATUS(raw);
}

#endif
