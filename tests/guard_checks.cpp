// The checks of the stack guard, with tests/smash.cpp, which is linked as meniu.exe is.
#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "check.h"

namespace {
const char* const kFile = "tests/guard_checks.cpp";
}  // namespace

// A line that fits its array is read; one that overruns it ends the process at once,
// with STATUS_STACK_BUFFER_OVERRUN, before the overrun function returns and before
// anything more is written. A C runtime's own guard may say why on standard error.
int StackGuardStopsAnOverrun(const std::string&) {
  struct Run {
    const char* what;
    std::string input;
    ExpectedText out;
    unsigned status;
  };
  const std::vector<Run> runs = {
      {"a line that fits", "1234567\n", ExpectedHere(kFile, __LINE__, "read 7 bytes\n"), 0},
      {"a line that overruns the array", std::string(64, 'A') + "\n",
       ExpectedHere(kFile, __LINE__, "", "nothing after an overrun"), 0xC0000409},
  };
  Report report;
  for (const Run& run : runs) {
    Report one;
    const Outcome got = RunWithInput(run.input);
    if (!got.start_failure.empty()) one.Add(got.start_failure);
    const unsigned status = static_cast<unsigned>(got.status);
    if (got.start_failure.empty() && status != run.status) {
      char hex[2][16];
      std::snprintf(hex[0], sizeof hex[0], "0x%08X", run.status);
      std::snprintf(hex[1], sizeof hex[1], "0x%08X", status);
      one.Add(std::string("exit status: expected ") + hex[0] + ", got " + hex[1]);
    }
    CompareStream(one, "stdout", run.out, got.out);
    if (run.status == 0) CompareStream(one, "stderr", {}, got.err);
    AddRunFailure(one, got.run_failure);
    report.AddPart(run.what, one);
  }
  return Finish(kFile, "the stack guard", report);
}

// The guard differs at every start: a constant seed, a guard left as linked or at 0, or an
// entry point that does not seed it gives one value every time. Random 32-bit guards repeat
// in three starts once in a billion runs.
int StackGuardIsSeeded(const std::string&) {
  Report report;
  std::vector<std::string> guards;
  for (int start = 0; start < 3; ++start) {
    const Outcome got = RunWithInput("guard\n");
    Report one;
    if (!got.start_failure.empty()) one.Add(got.start_failure);
    AddRunFailure(one, got.run_failure);
    std::smatch found;
    if (!std::regex_match(got.out, found, std::regex("guard ([0-9a-f]{8,16})\r?\n")) ||
        got.status != 0) {
      one.Add("expected \"guard\" and its value in hex and status 0, got " + Quote(got.out) +
              " and status " + std::to_string(got.status));
    } else if (std::stoull(found[1], nullptr, 16) == 0) {
      one.Add("the guard is 0");
    } else {
      guards.push_back(found[1]);
    }
    report.AddPart("start " + std::to_string(start + 1), one);
  }
  std::sort(guards.begin(), guards.end());
  const auto repeated = std::adjacent_find(guards.begin(), guards.end());
  if (repeated != guards.end()) {
    report.Add("the guard was " + *repeated + " at more than one start: it is not seeded " +
               "from a random source (src/stack-guard.cpp, and its entry point, -e, in " +
               "CMakeLists.txt)");
  }
  return Finish(kFile, "the stack guard's seed", report);
}

// The failure routine, as smash.exe reads it from its own code: a processor with fast-fail
// (every one that wine or a current Windows runs on) never takes the fallback that Vista
// and 7 need, so no overrun can show that it is there.
int StackGuardFailsWithoutFastFail(const std::string&) {
#ifdef _MSC_VER
  const ExpectedText want =
      ExpectedHere(kFile, __LINE__, "failure: the C runtime's\n", "/GS's own");
#else
  const ExpectedText want = ExpectedHere(
      kFile, __LINE__, "failure: fast-fail, else TerminateProcess\n", "src/stack-guard.cpp");
#endif
  Report report;
  Compare(report, RunWithInput("failure\n"), {want, {}, 0});
  return Finish(kFile, "the stack guard's failure routine", report);
}
