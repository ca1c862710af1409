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

namespace {

const int kStarts = 12;

// What the program says of its guard at each of kStarts starts, and the faults that shows:
// a guard from a source other than the one wanted (RDRAND where the processor has it, else
// or when `fallback`, the system's), ADVAPI32 loaded for any other, or a byte of the guard
// that keeps one value, as a constant, a narrow or a clock seed gives. Random bytes keep
// one value over 12 starts once in 10^26. MSVC's guard is /GS's own, which may come from
// the clocks: it must only differ at every start.
Report SeedFaults(const std::string& input, bool fallback) {
  static const std::regex kLine(
      "guard ([0-9a-f]{8,16}) source=([a-z]+) advapi32=(yes|no) processor-rdrand=(yes|no)\r?\n");
  Report report;
  std::vector<std::string> guards;
  bool msvc = false;
  for (int start = 1; start <= kStarts; ++start) {
    const Outcome got = RunWithInput(input);
    Report one;
    if (!got.start_failure.empty()) one.Add(got.start_failure);
    AddRunFailure(one, got.run_failure);
    std::smatch found;
    if (!std::regex_match(got.out, found, kLine) || got.status != 0) {
      one.Add(
          "expected \"guard\", its value in hex, its source, ADVAPI32's and RDRAND's "
          "presence and status 0, got " +
          Quote(got.out) + " and status " + std::to_string(got.status));
    } else if (std::stoull(found[1], nullptr, 16) == 0) {
      one.Add("the guard is 0");
    } else {
      guards.push_back(found[1]);
      const std::string source = found[2];
      msvc = source == "msvc";
      const std::string want = fallback || found[4] == "no" ? "system" : "rdrand";
      if (!msvc && source != want) {
        one.Add("the guard came from " + source + ", where it must come from " + want +
                (want == "rdrand" ? ", which the processor has" : "") + " (src/stack-guard.cpp)");
      }
      if (!msvc && (found[3] == "yes") != (source == "system")) {
        one.Add(source == "system" ? "the system's source ran without loading ADVAPI32"
                                   : "ADVAPI32 is loaded, though the guard came from " + source);
      }
    }
    report.AddPart("start " + std::to_string(start), one);
  }
  if (guards.size() != static_cast<std::size_t>(kStarts)) return report;
  for (std::size_t at = 0; !msvc && at < guards[0].size(); at += 2) {
    const std::string byte = guards[0].substr(at, 2);
    bool kept = true;
    for (const std::string& guard : guards) kept = kept && guard.substr(at, 2) == byte;
    if (kept) {
      report.Add("the guard's byte " + std::to_string((guards[0].size() - at) / 2 - 1) + " was " +
                 byte + " at each of " + std::to_string(kStarts) +
                 " starts: its seed is constant, narrow or a clock's (src/stack-guard.cpp, "
                 "and its entry point, -e, in CMakeLists.txt)");
    }
  }
  std::sort(guards.begin(), guards.end());
  const auto repeated = std::adjacent_find(guards.begin(), guards.end());
  if (repeated != guards.end())
    report.Add("the guard was " + *repeated + " at more than one start");
  return report;
}

}  // namespace

// The guard differs in every byte from start to start, from RDRAND where the processor has
// it, with ADVAPI32 not loaded.
int StackGuardIsSeeded(const std::string&) {
  return Finish(kFile, "the stack guard's seed", SeedFaults("guard\n", false));
}

// smash built to seed as if the processor had no RDRAND: the system's source, loaded then.
int StackGuardFallbackIsSeeded(const std::string&) {
  return Finish(kFile, "the stack guard's seed without RDRAND", SeedFaults("guard\n", true));
}

// The check of the seed refuses what it exists to refuse: tests/probe.cpp's guards, one
// that never changes and one whose three high bytes never do.
int SeedCheckRefusesWeakGuards(const std::string&) {
  Report report;
  const struct {
    const char* what;
    const char* input;
  } weak[] = {{"constant", "gc\n"}, {"narrow", "gn\n"}};
  for (const auto& guard : weak) {
    const Report found = SeedFaults(guard.input, false);
    if (found.faults.find("starts: its seed is constant") == std::string::npos)
      report.Add(std::string("the check passed a ") + guard.what + " guard:" + found.faults);
  }
  return Finish(kFile, "the check of the seed, on weak guards", report);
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
