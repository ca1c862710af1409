// What the runner's checks share: the program under test and the sources, what a run must
// give and what it gave, a check's report, and the runs themselves. A failure names the
// line that spells the bytes expected where the output first differs, and the line of
// the program's sources that wrote the bytes that came instead.
#ifndef MENIU_TESTS_CHECK_H
#define MENIU_TESTS_CHECK_H

#include <string>

#include "cases.h"
#include "process.h"

extern std::string program;     // the program that the check runs
extern std::string source_dir;  // for tests/cases.txt, the documents and src/
extern Cases cases;

#ifdef _WIN32
const bool kWindows = true;
const char* const kNullDevice = "NUL";
#else
const bool kWindows = false;
const char* const kNullDevice = "/dev/null";
#endif

// Bytes spelled in a check's own file ("tests/FILE.cpp"), at `line`, for a failure to name.
ExpectedText ExpectedHere(const char* file, int line, const std::string& bytes,
                          const std::string& what = "");

// What one run must give: standard output (unless it goes to a file), standard error and
// the exit status.
struct Expected {
  ExpectedText out;
  ExpectedText err;
  int status = 0;
};

// What one run gave.
struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
  std::string start_failure;  // why it could not start
  std::string run_failure;    // what went wrong in the run: see Child::run_failure()
};

// Collects what a check found wrong; a check passes when it found nothing.
struct Report {
  std::string faults;
  void Add(const std::string& fault) { faults += "\n  " + fault; }
  // What one part of a check found, under a heading that says which part.
  void AddPart(const std::string& part, const Report& found) {
    if (!found.faults.empty()) Add(part + ":" + found.faults);
  }
};

// Where `got` first differs from `want`, with the line that spells the byte expected and
// the program's line that wrote what came, where one did: "first difference at byte N,
// in tests/cases.txt:N: {first}; the program wrote src/main.cpp:N: \"...\"".
std::string Difference(const ExpectedText& want, const std::string& got);
// The program's line whose text `got` holds across byte `at`, or "".
std::string WrittenBy(const std::string& got, std::size_t at);

// `where` names the line to edit, if not the one that Difference() finds.
void CompareStream(Report& report, const std::string& stream, const ExpectedText& want,
                   const std::string& got, const std::string& where = "");
// An exit status of -1 is none: the run's failure says why.
void CompareStatus(Report& report, int want, int got);
void AddRunFailure(Report& report, const std::string& failure);
void Compare(Report& report, const Outcome& got, const Expected& expected, bool out_checked = true,
             const std::string& out_where = "");

// Runs the program to its end.
Outcome Run(const Stream& in, const Stream& out);
// The program reads `input` from a file, as `meniu < file` does.
Outcome RunWithInput(const std::string& input, const Stream& out = Stream::Pipe());

// 0 when the report is empty; else prints "WHERE: WHAT:" and the faults, and gives 1.
int Finish(const std::string& where, const std::string& what, const Report& report);

bool IsSpace(char c);
// A letter that is neither an option nor the one that quits.
char NoOption();

// The checks, one function each, as tests/checks.def lists them; `arg` is the case's
// name or the byte's value for those run once each, else empty.
#define CHECK(name, program, where, runs, function) int function(const std::string& arg);
#include "checks.def"
#undef CHECK

#endif
