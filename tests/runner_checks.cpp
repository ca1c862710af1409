// The runner's checks of itself, with tests/probe.cpp standing in for the program: a run
// that never ends, an exit status that is lost, what the program inherits.
#include <chrono>
#include <csignal>
#include <string>

#include "check.h"

namespace {
const char* const kFile = "tests/runner_checks.cpp";
}  // namespace

// A program that never ends fails within the run's limit, and the failure names what was
// still open, rather than leave it to the test's timeout.
int ReportsAHang(const std::string&) {
  Report report;
  const auto start = std::chrono::steady_clock::now();
  const int limit = 1;
  Child probe(program, Stream::Pipe(), Stream::Pipe(), false, limit);
  if (!probe.start_failure().empty()) report.Add(probe.start_failure());
  probe.Send("h");
  probe.Receive(1);
  const int status = probe.Wait();
  const auto took =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  for (const char* said : {"standard output was still open", "still running"}) {
    if (probe.run_failure().find(said) == std::string::npos) {
      report.Add("the run's failure does not say \"" + std::string(said) +
                 "\": " + Quote(probe.run_failure()));
    }
  }
  if (status != -1)
    report.Add("an exit status of a program that never ended: " + std::to_string(status));
  if (took.count() > 2 * limit + 5) {
    report.Add("it took " + std::to_string(took.count()) + " s for a limit of " +
               std::to_string(limit) + " s");
  }
  return Finish(kFile, "a program that never ends", report);
}

// With SIGCHLD ignored the exit status is lost: that is a failure that says so, not 0.
int ReportsAFailedWait(const std::string&) {
#ifndef _WIN32
  std::signal(SIGCHLD, SIG_IGN);
#endif
  Report report;
  const Outcome got = RunWithInput("1");
  if (got.status != -1 || got.run_failure.find("could not be read") == std::string::npos) {
    report.Add("a lost exit status read as " + std::to_string(got.status) + ", run failure " +
               Quote(got.run_failure));
  }
  return Finish(kFile, "an exit status that cannot be read", report);
}

// The program holds its three streams and nothing else of the runner's, not even a file
// that the runner lets every child inherit.
int PassesOnlyItsStreams(const std::string&) {
  SharedFile spare(std::string(4099, '.'));
  spare.LetInherit();
  Report report;
  Compare(
      report, RunWithInput("f" + std::to_string(spare.handle()) + "\n"),
      {ExpectedHere(kFile, __LINE__, "", "no descriptor or handle but the three streams"), {}, 0});
  return Finish(kFile, "what the program inherits", report);
}

// The checks that run the program in a way of their own: live over pipes, with a reader
// that goes away, with a shared input file, with a full disk; and with the stand-ins.
