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

#include <vector>

extern char** environ;
#endif

namespace {

using Clock = std::chrono::steady_clock;
// Long enough for a wine program to start on a loaded machine; a wrong reply fails at once.
constexpr auto kDeadline = std::chrono::seconds(20);

// Whether reading on can still give `expected`.
bool Wanted(const std::string& got, const std::string* expected) {
  return !expected || (got.size() < expected->size() && expected->compare(0, got.size(), got) == 0);
}

}  // namespace

#ifdef _WIN32

namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t FromHandle(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

}  // namespace

SharedFile::SharedFile(const std::string& bytes) {
  char path[MAX_PATH];
  if (!GetTempFileNameA(".", "mnu", 0, path)) return;
  // The program gets a duplicate of this handle: one file object, so one offset.
  const HANDLE file = CreateFileA(
      path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = FromHandle(file);
  DWORD written = 0;
  ok_ = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0;
}

SharedFile::~SharedFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

std::string SharedFile::ReadRest() {
  std::string rest;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(AsHandle(handle_), buffer, sizeof buffer, &n, nullptr) && n > 0) {
    rest.append(buffer, n);
  }
  return rest;
}

Child::Child(const std::string& program, const Stream& in, const Stream& out, bool) {
  HANDLE theirs[3] = {nullptr, nullptr, nullptr};
  const Stream streams[3] = {in, out, Stream::Pipe()};
  for (int fd = 0; fd < 3 && fault_.empty(); ++fd) {
    const Stream& stream = streams[fd];
    switch (stream.kind) {
      case Stream::kPipe: {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inherited, 0)) {
          fault_ = "cannot make a pipe";
          break;
        }
        const HANDLE ours = fd == 0 ? write : read;
        theirs[fd] = fd == 0 ? read : write;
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
          theirs[fd] = nullptr;
          fault_ = "cannot open " + stream.path;
        }
        break;
      case Stream::kShared:
        if (!DuplicateHandle(GetCurrentProcess(), AsHandle(stream.file->handle()),
                             GetCurrentProcess(), &theirs[fd], 0, TRUE, DUPLICATE_SAME_ACCESS)) {
          fault_ = "cannot share the input file";
        }
        break;
      case Stream::kClosed:
        break;  // no handle at all
    }
  }
  if (fault_.empty()) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = theirs[0];
    startup.hStdOutput = theirs[1];
    startup.hStdError = theirs[2];
    std::string command = "\"" + program + "\"";
    PROCESS_INFORMATION info{};
    if (CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &info)) {
      CloseHandle(info.hThread);
      process_ = FromHandle(info.hProcess);
    } else {
      fault_ = "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
    }
  }
  for (HANDLE h : theirs) {
    if (h) CloseHandle(h);
  }
}

Child::~Child() {
  for (std::intptr_t& end : ends_) {
    if (end != -1) CloseHandle(AsHandle(end));
  }
  if (process_ != -1) {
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
  ends_[fd] = -1;
}

std::string Child::Receive(int fd, const std::string* expected) {
  std::string got;
  const HANDLE pipe = AsHandle(ends_[fd]);
  const auto until = Clock::now() + kDeadline;
  // Anonymous pipes have no wait with a timeout: look, and sleep while nothing came.
  while (ends_[fd] != -1 && Wanted(got, expected) && Clock::now() < until) {
    DWORD ready = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr)) break;  // the end
    if (ready == 0) {
      Sleep(1);
      continue;
    }
    char buffer[4096];
    std::size_t want = std::min<std::size_t>(sizeof buffer, ready);
    if (expected) want = std::min(want, expected->size() - got.size());
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, static_cast<DWORD>(want), &n, nullptr) || n == 0) break;
    got.append(buffer, n);
  }
  return got;
}

int Child::Wait() {
  if (process_ == -1) return -1;
  const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline);
  if (WaitForSingleObject(AsHandle(process_), static_cast<DWORD>(deadline.count())) !=
      WAIT_OBJECT_0) {
    return -1;
  }
  waited_ = true;
  DWORD status = 0;
  GetExitCodeProcess(AsHandle(process_), &status);
  return static_cast<int>(status);
}

#else

namespace {

// What is left of the time until `until`, in milliseconds, for poll.
int Left(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return std::max(0, static_cast<int>(left.count()));
}

}  // namespace

SharedFile::SharedFile(const std::string& bytes) {
  char path[] = "meniu-input-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  unlink(path);
  handle_ = fd;
  ok_ = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        lseek(fd, 0, SEEK_SET) == 0;
}

SharedFile::~SharedFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

std::string SharedFile::ReadRest() {
  std::string rest;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(static_cast<int>(handle_), buffer, sizeof buffer)) > 0) {
    rest.append(buffer, static_cast<std::size_t>(n));
  }
  return rest;
}

Child::Child(const std::string& program, const Stream& in, const Stream& out, bool quiet_pipes) {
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
          fault_ = "cannot make a pipe";
          break;
        }
        const int ours = fd == 0 ? pipe_ends[1] : pipe_ends[0];
        const int child = fd == 0 ? pipe_ends[0] : pipe_ends[1];
        fcntl(ours, F_SETFD, FD_CLOEXEC);
        fcntl(child, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, child, fd);
        ends_[fd] = ours;
        theirs.push_back(child);
        break;
      }
      case Stream::kFile:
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
  // A program that quits early must fail the test, not kill it with SIGPIPE. The child
  // inherits the ignored signal unless it is set back to the default.
  signal(SIGPIPE, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (!quiet_pipes) {
    sigset_t pipe_signals;
    sigemptyset(&pipe_signals);
    sigaddset(&pipe_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (fault_.empty()) {
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    if (failed) {
      fault_ = "cannot start " + program + " (error " + std::to_string(failed) + ")";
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
  const auto until = Clock::now() + kDeadline;
  while (ends_[fd] != -1 && Wanted(got, expected) && Clock::now() < until) {
    pollfd ready{static_cast<int>(ends_[fd]), POLLIN, 0};
    if (poll(&ready, 1, Left(until) + 1) <= 0) continue;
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
  const auto until = Clock::now() + kDeadline;
  int raw = 0;
  while (waitpid(static_cast<pid_t>(process_), &raw, WNOHANG) == 0) {
    if (Clock::now() >= until) return -1;
    usleep(1000);
  }
  waited_ = true;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

#endif
