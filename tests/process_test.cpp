// The built program as a process: driven live over pipes, and started with its
// standard streams closed or redirected, which the case table cannot arrange.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(5);

// What the program must write, and where that is spelled, for a failure to name.
struct Text {
  std::string bytes;
  std::string where;
};

Text operator+(const Text& a, const Text& b) {
  if (a.where.empty() || a.where == b.where) return {a.bytes + b.bytes, b.where};
  if (b.where.empty()) return {a.bytes + b.bytes, a.where};
  return {a.bytes + b.bytes, a.where + " and " + b.where};
}

const Text kFirst{MENIU_ANSWER_FIRST, MENIU_WHERE_FIRST};
const Text kNext{MENIU_ANSWER_NEXT, MENIU_WHERE_NEXT};
const Text kA{MENIU_ANSWER_A, MENIU_WHERE_A};
const Text kB{MENIU_ANSWER_B, MENIU_WHERE_B};
const Text kC{MENIU_ANSWER_C, MENIU_WHERE_C};
const Text kWriteError{MENIU_ANSWER_WRITE_ERROR, MENIU_WHERE_WRITE_ERROR};
const Text kReadError{MENIU_ANSWER_READ_ERROR, MENIU_WHERE_READ_ERROR};
const Text kNothing{"", ""};
const Text kLineEnd{"\n", "tests/process_test.cpp, the line end that closes the prompt's line"};

std::string Spelled(const Text& text) { return "the expected text is spelled at " + text.where; }

// What a standard stream of the child is: a pipe of the test's, a file, an open file
// that the test shares with it, or closed.
struct Stream {
  enum Kind { kPipe, kFile, kShared, kClosed } kind = kPipe;
  const char* path = nullptr;
  int fd = -1;
};

// What the child does on a write to a pipe that nobody reads: die of SIGPIPE, as
// programs usually do, or see the write fail with EPIPE.
enum class PipeSignal { kDefault, kIgnored };

class Child {
 public:
  Child(Stream in, Stream out, PipeSignal pipe_signal = PipeSignal::kDefault) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Plan(actions, 0, in, O_RDONLY);
    Plan(actions, 1, out, O_WRONLY);
    Plan(actions, 2, Stream{}, O_WRONLY);
    // A program that quits early must fail the test, not kill it with SIGPIPE. The
    // child inherits the ignored signal unless it is set back to the default.
    signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (pipe_signal == PipeSignal::kDefault) {
      sigset_t pipe_signals;
      sigemptyset(&pipe_signals);
      sigaddset(&pipe_signals, SIGPIPE);
      posix_spawnattr_setsigdefault(&attributes, &pipe_signals);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    char* argv[] = {const_cast<char*>(MENIU_PROGRAM), nullptr};
    spawned_ = posix_spawn(&pid_, MENIU_PROGRAM, &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int& fd : child_ends_) close(fd);
  }

  ~Child() {
    for (int fd : ends_) {
      if (fd >= 0) close(fd);
    }
    if (spawned_ && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool spawned() const { return spawned_; }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(ends_[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  void Close(int fd) {
    close(ends_[fd]);
    ends_[fd] = -1;
  }

  // Reads from the child's stream `fd` until end of file, or the deadline, so that a
  // reply stuck in a buffer fails instead of hanging.
  std::string Receive(int fd) { return Receive(fd, nullptr); }

  // Reads until what came is `expected`, or cannot become it, or the deadline has passed:
  // a wrong reply fails at once rather than wait for bytes that will not come.
  std::string Receive(int fd, const std::string& expected) { return Receive(fd, &expected); }

  // The exit status, or -1 when the child did not exit normally before the deadline.
  int Wait() {
    const auto until = Clock::now() + kDeadline;
    int raw = 0;
    while (waitpid(pid_, &raw, WNOHANG) == 0) {
      if (Clock::now() >= until) return -1;
      usleep(1000);
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return *status_;
  }

 private:
  std::string Receive(int fd, const std::string* expected) {
    std::string got;
    if (ends_[fd] < 0) return got;
    const std::size_t size = expected ? expected->size() : std::string::npos;
    const auto until = Clock::now() + kDeadline;
    while (got.size() < size && (!expected || expected->compare(0, got.size(), got) == 0) &&
           Clock::now() < until) {
      pollfd ready{ends_[fd], POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char buffer[4096];
      const std::size_t want = std::min(sizeof buffer, size - got.size());
      const ssize_t n = read(ends_[fd], buffer, want);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  void Plan(posix_spawn_file_actions_t& actions, int fd, Stream stream, int mode) {
    switch (stream.kind) {
      case Stream::kPipe: {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const int ours = fd == 0 ? ends[1] : ends[0];
        const int theirs = fd == 0 ? ends[0] : ends[1];
        fcntl(ours, F_SETFD, FD_CLOEXEC);
        fcntl(theirs, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, theirs, fd);
        ends_[fd] = ours;
        child_ends_.push_back(theirs);
        break;
      }
      case Stream::kFile:
        posix_spawn_file_actions_addopen(&actions, fd, stream.path, mode, 0);
        break;
      case Stream::kShared:
        posix_spawn_file_actions_adddup2(&actions, stream.fd, fd);
        break;
      case Stream::kClosed:
        posix_spawn_file_actions_addclose(&actions, fd);
        break;
    }
  }

  pid_t pid_ = -1;
  bool spawned_ = false;
  std::optional<int> status_;
  int ends_[3] = {-1, -1, -1};
  std::vector<int> child_ends_;
};

struct Step {
  std::string option;
  Text reply;
};

// Each reply, and the prompt after it, must be on the pipe while the program waits
// for the next option: the test sends that option only once both have come.
TEST(LiveSession, AnswersEachOptionBeforeTheNextIsSent) {
  Child meniu(Stream{}, Stream{});
  ASSERT_TRUE(meniu.spawned());
  // One step a line.
  // clang-format off
  const std::vector<Step> steps = {
      {"", kFirst},
      {"a\n", kA + kNext},
      {"b\n", kB + kNext},
      {"c\n", kC + kNext},
      {"q\n", kNext},
      {"a", kA + kNext},
  };
  // clang-format on
  for (const Step& step : steps) {
    meniu.Send(step.option);
    // Past a wrong reply the rest of the output is out of step: stop at the first.
    ASSERT_EQ(meniu.Receive(1, step.reply.bytes), step.reply.bytes)
        << Spelled(step.reply) << ", after " << ::testing::PrintToString(step.option);
  }
  meniu.Send("x\n");
  EXPECT_EQ(meniu.Receive(1), "");
  EXPECT_EQ(meniu.Wait(), 0);
  EXPECT_EQ(meniu.Receive(2), "");
}

TEST(LiveSession, EndOfInputWhileWaitingClosesTheLineAndFails) {
  Child meniu(Stream{}, Stream{});
  ASSERT_TRUE(meniu.spawned());
  EXPECT_EQ(meniu.Receive(1, kFirst.bytes), kFirst.bytes) << Spelled(kFirst);
  meniu.Close(0);
  EXPECT_EQ(meniu.Receive(1), "\n");
  EXPECT_EQ(meniu.Wait(), 1);
  EXPECT_EQ(meniu.Receive(2), "") << "the end of the input is no error";
}

// The reader goes away after the first prompt: the answer to "a" cannot be written, and
// the program must stop there and say so rather than go on to "x" and succeed.
TEST(LiveSession, OutputThatFailsMidSessionIsReported) {
  Child meniu(Stream{}, Stream{}, PipeSignal::kIgnored);
  ASSERT_TRUE(meniu.spawned());
  EXPECT_EQ(meniu.Receive(1, kFirst.bytes), kFirst.bytes) << Spelled(kFirst);
  meniu.Close(1);
  meniu.Send("a\nx");
  EXPECT_EQ(meniu.Wait(), 1);
  EXPECT_EQ(meniu.Receive(2), kWriteError.bytes) << Spelled(kWriteError);
}

// As in `{ meniu; cat; } < file`: what follows the "x" in a seekable input is left
// for the next reader, although the C library read ahead of the "x" to fill its buffer.
TEST(SharedInput, TheRestAfterXStaysForTheNextReader) {
  std::string path = ::testing::TempDir() + "meniu-input-XXXXXX";
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  unlink(path.c_str());
  const std::string rest = "abc\nthe rest\n";
  const std::string input = "a\n x" + rest;
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  {
    Child meniu(Stream{Stream::kShared, nullptr, fd}, Stream{});
    ASSERT_TRUE(meniu.spawned());
    const Text output = kFirst + kA + kNext;
    EXPECT_EQ(meniu.Receive(1), output.bytes) << Spelled(output);
    EXPECT_EQ(meniu.Wait(), 0);
  }
  char buffer[64];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), rest);
}

struct StreamsCase {
  const char* name;
  Stream in;
  Stream out;
  Text output;
  Text error;
};

void PrintTo(const StreamsCase& c, std::ostream* os) { *os << c.name; }

// Nothing to read, or nowhere to write: the program must not hang, and must not succeed;
// it names a failure, but not the mere end of the input.
class UnusableStreams : public ::testing::TestWithParam<StreamsCase> {};

TEST_P(UnusableStreams, EndTheProgramWithStatus1) {
  const StreamsCase& c = GetParam();
  Child meniu(c.in, c.out);
  ASSERT_TRUE(meniu.spawned());
  EXPECT_EQ(meniu.Receive(1), c.output.bytes) << Spelled(c.output);
  EXPECT_EQ(meniu.Receive(2), c.error.bytes) << Spelled(c.error);
  EXPECT_EQ(meniu.Wait(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    , UnusableStreams,
    ::testing::Values(
        StreamsCase{"ClosedInput", {Stream::kClosed}, {}, kFirst + kLineEnd, kReadError},
        StreamsCase{"NullInput", {Stream::kFile, "/dev/null"}, {}, kFirst + kLineEnd, kNothing},
        StreamsCase{"ClosedOutput",
                    {Stream::kFile, "/dev/null"},
                    {Stream::kClosed},
                    kNothing,
                    kWriteError}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
