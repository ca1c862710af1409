// Runs one check of the built program and says, on failure, which line to edit:
//
//   runner PROGRAM SOURCE_DIR CHECK [ARG]
//
// CHECK is `case NAME` (a row of tests/cases.txt), `byte HH` (one byte value, then the
// option that quits), `every-pair`, `readme-session`, `documents`, `first-prompt`, or one
// of the checks named in kOwnRuns and kStreams below. PROGRAM is the built meniu, but for
// the runner's checks of itself (tests/probe.cpp's) and for the stack guard's
// (tests/smash.cpp's). Exits 0 when the check holds, 1 when it fails, 2 when it is called
// wrong (no such check, or the wrong number of arguments).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cases.h"
#include "documents.h"
#include "process.h"

namespace {

std::string program;     // the built meniu
std::string source_dir;  // for tests/cases.txt and the documents
Cases cases;

// Bytes spelled in this file, for a failure to name.
Spelled Here(const std::string& bytes, int line, const std::string& what = "") {
  return {{bytes, "tests/runner.cpp:" + std::to_string(line) + (what.empty() ? "" : ": " + what)}};
}

#ifdef _WIN32
const bool kWindows = true;
const char* const kNullDevice = "NUL";
#else
const bool kWindows = false;
const char* const kNullDevice = "/dev/null";
#endif

// What one run must give: standard output (unless it goes to a file), standard error and
// the exit status.
struct Expected {
  Spelled out;
  Spelled err;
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

void CompareStream(Report& report, const std::string& stream, const Spelled& want,
                   const std::string& got, const std::string& where = "") {
  const Spelled written = AsWritten(want);
  if (Bytes(written) == got) return;
  report.Add(stream + ":\n    expected " + Quote(Bytes(written)) + "\n    got      " + Quote(got) +
             "\n    " + (where.empty() ? FirstDifference(written, got) : where));
}

// An exit status of -1 is none: the run's failure says why.
void CompareStatus(Report& report, int want, int got) {
  if (got == want) return;
  report.Add("exit status: expected " + std::to_string(want) + ", got " +
             (got == -1 ? std::string("none") : std::to_string(got)));
}

void AddRunFailure(Report& report, const std::string& failure) {
  if (!failure.empty()) report.Add("the run: " + failure);
}

// Runs the program to its end.
Outcome Run(const Stream& in, const Stream& out) {
  Child meniu(program, in, out);
  if (!meniu.start_failure().empty()) return {"", "", -1, meniu.start_failure(), ""};
  Outcome outcome;
  outcome.out = meniu.Receive(1);
  outcome.err = meniu.Receive(2);
  outcome.status = meniu.Wait();
  outcome.run_failure = meniu.run_failure();
  return outcome;
}

// The program reads `input` from a file, as `meniu < file` does.
Outcome RunWithInput(const std::string& input, const Stream& out = Stream::Pipe()) {
  SharedFile file(input);
  if (!file.ok()) return {"", "", -1, "cannot write the input file", ""};
  return Run(Stream::Shared(file), out);
}

// `out_where` names the line to edit when standard output differs, if not the one that
// spells the first byte that differs.
void Compare(Report& report, const Outcome& got, const Expected& expected, bool out_checked = true,
             const std::string& out_where = "") {
  if (!got.start_failure.empty()) return report.Add(got.start_failure);
  CompareStatus(report, expected.status, got.status);
  if (out_checked) CompareStream(report, "stdout", expected.out, got.out, out_where);
  CompareStream(report, "stderr", expected.err, got.err);
  AddRunFailure(report, got.run_failure);
}

int Finish(const std::string& where, const std::string& what, const Report& report) {
  if (report.faults.empty()) return 0;
  std::cout << where << ": " << what << ":" << report.faults << "\n";
  return 1;
}

// ---- The cases of cases.txt, and those made from its options

int RunCase(const std::string& name) {
  for (const Case& c : cases.cases) {
    if (c.name != name) continue;
    Report report;
    if ((c.only == "windows" && !kWindows) || (c.only == "unix" && kWindows)) {
      report.Add("it is only for " + c.only);
    } else {
      Compare(report, RunWithInput(c.input), {c.output, {}, c.status});
    }
    return Finish(c.where, name + ", input " + Quote(c.input), report);
  }
  std::cout << "tests/cases.txt: no case " << name << "\n";
  return 1;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A letter that is neither an option nor the one that quits.
char NoOption() {
  char other = 'q';
  while (cases.options.find(other) != std::string::npos || other == cases.quit) ++other;
  return other;
}

// One byte value, then the option that quits: an option gets its answer, white space
// nothing, every other byte the follow-up prompt alone.
int RunByte(const std::string& hex) {
  const char byte = static_cast<char>(std::stoi(hex, nullptr, 16));
  std::string what = "byte 0x" + hex;
  if (std::isgraph(byte & 0xFF)) what += " (" + std::string(1, byte) + ")";
  const Spelled& first = cases.text("first");
  const Spelled& next = cases.text("next");
  const bool other = cases.answer(byte).empty() && !IsSpace(byte) && byte != cases.quit;
  Expected expected{first, {}, 0};
  if (kWindows && byte == '\x1A') {
    expected = {
        first + Here("\n", __LINE__, "Ctrl-Z ends text-mode input; the line is closed"), {}, 1};
  } else if (IsSpace(byte)) {
    expected.out = first + Here("", __LINE__, "white space gets no answer");
  } else if (byte != cases.quit) {
    expected.out = first + cases.answer(byte) + next;
  }
  const Outcome got = RunWithInput(std::string(1, byte) + cases.quit);
  // Another byte that got an answer between the two prompts: a new option goes in the
  // options' row. Bytes that hold a prompt are no answer.
  const std::string want_first = Bytes(AsWritten(first));
  const std::string want_next = Bytes(AsWritten(next));
  const bool framed =
      got.out.size() > want_first.size() + want_next.size() &&
      got.out.compare(0, want_first.size(), want_first) == 0 &&
      got.out.compare(got.out.size() - want_next.size(), want_next.size(), want_next) == 0;
  const std::string between =
      framed
          ? got.out.substr(want_first.size(), got.out.size() - want_first.size() - want_next.size())
          : "";
  std::string out_where;
  if (other && expected.status == 0 && framed && between.find(want_next) == std::string::npos &&
      between.find(want_first) == std::string::npos) {
    out_where = "first difference at byte " + std::to_string(want_first.size()) + ", in " +
                cases.options_where + ": " + what + " got an answer, as an option does";
  }
  Report report;
  Compare(report, got, expected, true, out_where);
  return Finish(cases.options_where, what + ", then " + std::string(1, cases.quit), report);
}

// Every ordered pair of the options and of a byte that is none, each pair once next to
// each other and once with white space between, then the option that quits: an answer
// that depends on the option before it fails here.
int RunEveryPair() {
  const std::string symbols = cases.options + NoOption();
  std::string input;
  for (char a : symbols) {
    for (char b : symbols) input += std::string{a, b};
  }
  for (char a : symbols) {
    for (char b : symbols) input += std::string{a, ' ', b, '\n'};
  }
  input += cases.quit;
  Spelled out = cases.text("first");
  std::vector<std::pair<std::size_t, std::string>> answers;  // where each answer ends, and to what
  char before = 0;
  for (char option : input) {
    if (IsSpace(option) || option == cases.quit) continue;
    out = out + cases.answer(option) + cases.text("next");
    answers.emplace_back(Bytes(AsWritten(out)).size(),
                         std::string(1, option) + (before ? std::string(" after ") + before : ""));
    before = option;
  }
  const Outcome got = RunWithInput(input);
  const std::string want = Bytes(AsWritten(out));
  std::string out_where;
  if (got.out != want) {
    const std::size_t at = DifferenceAt(want, got.out);
    for (const auto& answer : answers) {
      if (at < answer.first) {
        out_where = FirstDifference(AsWritten(out), got.out) + "; the answer to " + answer.second;
        break;
      }
    }
  }
  Report report;
  Compare(report, got, {out, {}, 0}, true, out_where);
  return Finish("tests/runner.cpp", "every-pair, input " + Quote(input), report);
}

// The session in README.md, typed in as shown: what follows a prompt on its line is the
// user's, and the line end after it the terminal's echo. Every other line of it must be a
// line of an answer: a line that is neither names itself, rather than run the program
// on what is left.
int RunReadmeSession() {
  const std::vector<std::string> lines = ReadLines(source_dir + "/README.md", "README.md");
  std::size_t start = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines.size() && !end; ++i) {
    if (lines[i] == "$ ./build/meniu") start = i + 1;
    if (start && i >= start && lines[i] == "$") end = i + 1;
  }
  if (!end) {
    std::cout << "README.md: no session from a line \"$ ./build/meniu\" to a line \"$\"\n";
    return 1;
  }
  std::vector<std::string> answer_lines;
  for (char option : cases.options) {
    const std::string bytes = Bytes(cases.answer(option));
    for (std::size_t at = 0, next; (next = bytes.find('\n', at)) != std::string::npos;
         at = next + 1)
      answer_lines.push_back(bytes.substr(at, next - at));
  }
  std::string typed;
  Spelled shown;
  Report report;
  for (std::size_t line = start + 1; line < end; ++line) {
    const std::string& row = lines[line - 1];
    const std::string where = "README.md:" + std::to_string(line);
    bool prompted = false;
    for (const char* name : {"first", "next"}) {
      const std::string prompt = Bytes(cases.text(name));
      if (!prompted && row.compare(0, prompt.size(), prompt) == 0) {
        shown.push_back({prompt, where});
        typed += row.substr(prompt.size()) + "\n";
        prompted = true;
      }
    }
    if (prompted) continue;
    if (std::find(answer_lines.begin(), answer_lines.end(), row) == answer_lines.end()) {
      report.Add(where + ": " + Quote(row) + " begins with neither prompt, " +
                 Quote(Bytes(cases.text("first"))) + " (" + cases.text("first").back().where +
                 ") or " + Quote(Bytes(cases.text("next"))) + " (" +
                 cases.text("next").back().where + "), and is no line of an answer");
    }
    shown.push_back({row + "\n", where});
  }
  std::string what = "the session shown there";
  if (report.faults.empty()) {
    what += ", typed in as " + Quote(typed);
    Compare(report, RunWithInput(typed), {shown, {}, 0});
  }
  return Finish("README.md:" + std::to_string(start), what, report);
}

// ---- The documents' tables, and the first prompt's list of options

int RunDocuments() {
  Report report;
  for (const std::string& fault : CheckDocuments(cases, source_dir)) report.Add(fault);
  return Finish("README.md and cmake/README.txt.in", "their tables against tests/cases.txt",
                report);
}

// The first prompt names the options as "a/b/c": an option added to cases.txt alone, or
// to the prompt alone, fails here.
int FirstPromptListsTheOptions() {
  const Spelled& first = cases.text("first");
  const std::string prompt = Bytes(first);
  // Single letters or digits between slashes, each standing alone.
  static const std::regex kList("(^|[^[:alnum:]])([[:alnum:]](/[[:alnum:]])+)($|[^[:alnum:]])");
  std::smatch found;
  std::string slashed;  // as the prompt has it, "a/b/c"
  if (std::regex_search(prompt, found, kList)) slashed = found[2];
  std::string listed;
  for (char c : slashed)
    if (c != '/') listed += c;
  Report report;
  if (listed != cases.options) {
    report.Add(first.back().where + ": the first prompt " +
               (listed.empty() ? "lists no options as a/b/c" : "lists the options " + slashed) +
               ", but " + cases.options_where);
  }
  return Finish("tests/cases.txt", "the first prompt against the options", report);
}

// ---- The program as a live process, and with streams the case table cannot give

// Each reply, and the prompt after it, must be on the pipe while the program waits for
// the next option: the test sends that option only once both have come.
int LiveSession() {
  const Spelled& next = cases.text("next");
  const std::vector<std::pair<std::string, Spelled>> steps = {
      {"", cases.text("first")},
      {"a\n", cases.answer('a') + next},
      {"b\n", cases.answer('b') + next},
      {"c\n", cases.answer('c') + next},
      {"q\n", next},
      {"a", cases.answer('a') + next},
  };
  Report report;
  Child meniu(program, Stream::Pipe(), Stream::Pipe());
  if (!meniu.start_failure().empty()) report.Add(meniu.start_failure());
  for (const auto& step : steps) {
    if (!report.faults.empty()) break;  // past a wrong reply the rest is out of step
    meniu.Send(step.first);
    const Spelled reply = AsWritten(step.second);
    CompareStream(report, "stdout after " + Quote(step.first) + ", before the next is sent",
                  step.second, meniu.Receive(1, Bytes(reply)));
  }
  if (report.faults.empty()) {
    meniu.Send(std::string(1, cases.quit) + "\n");
    CompareStream(report, "stdout after " + std::string(1, cases.quit), {}, meniu.Receive(1));
    CompareStatus(report, 0, meniu.Wait());
    CompareStream(report, "stderr", {}, meniu.Receive(2));
  }
  AddRunFailure(report, meniu.run_failure());
  return Finish("tests/runner.cpp", "a live session over pipes", report);
}

const Spelled kLineEnd = Here("\n", __LINE__, "the line end that closes the prompt's line");

int EndOfInputWhileWaiting() {
  Report report;
  Child meniu(program, Stream::Pipe(), Stream::Pipe());
  if (!meniu.start_failure().empty()) report.Add(meniu.start_failure());
  const Spelled& first = cases.text("first");
  CompareStream(report, "stdout before the input ends", first,
                meniu.Receive(1, Bytes(AsWritten(first))));
  meniu.Close(0);
  CompareStream(report, "stdout after it", kLineEnd, meniu.Receive(1));
  CompareStatus(report, 1, meniu.Wait());
  CompareStream(report, "stderr (the end of the input is no error)", {}, meniu.Receive(2));
  AddRunFailure(report, meniu.run_failure());
  return Finish("tests/runner.cpp", "the input ends while the program waits", report);
}

// The reader goes away after the first prompt; then the program must stop at the first
// write that fails and say so, rather than go on and succeed: the answer to "a" before the
// "x"; the follow-up prompt after another byte, which only the flush before the read
// brings out; or the line end that closes the prompt's line when the input ends.
int OutputFails(const std::vector<std::pair<std::string, std::string>>& inputs, bool input_ends,
                const std::string& what) {
  Report report;
  for (const auto& input : inputs) {
    Report one;
    Child meniu(program, Stream::Pipe(), Stream::Pipe(), true);
    if (!meniu.start_failure().empty()) one.Add(meniu.start_failure());
    const Spelled& first = cases.text("first");
    CompareStream(one, "stdout", first, meniu.Receive(1, Bytes(AsWritten(first))));
    meniu.Close(1);
    meniu.Send(input.first);
    if (input_ends) meniu.Close(0);
    CompareStatus(one, 1, meniu.Wait());
    CompareStream(one, "stderr", cases.text("write_error"), meniu.Receive(2));
    AddRunFailure(one, meniu.run_failure());
    report.AddPart("input " + Quote(input.first) + ", " + input.second, one);
  }
  return Finish("tests/runner.cpp", what, report);
}

int OutputFailsMidSession() {
  return OutputFails(
      {{"a\n" + std::string(1, cases.quit), "the answer cannot be written"},
       {std::string{NoOption(), '\n', cases.quit}, "the prompt before the next read cannot be"}},
      false, "the reader of standard output goes away mid-session");
}

int OutputFailsThenInputEnds() {
  return OutputFails({{"", "the line end cannot be written"}}, true,
                     "the reader of standard output goes away, then the input ends");
}

// As in `{ meniu; cat; } < file`: what follows the "x" in a seekable input is left for
// the next reader, although the C library read ahead of the "x" to fill its buffer: with
// line feeds, with CR LF (which Windows' text mode would count twice), and with the "x"
// past the C library's first buffer.
int RestAfterQuitStays() {
  struct Input {
    const char* what;
    std::string before;  // up to the first option, "a"
    std::string rest;
  };
  std::string far;
  for (int i = 0; i < 1500; ++i) far += " \r\n";
  const std::vector<Input> inputs = {
      {"line feeds", "a\n ", "abc\nthe rest\n"},
      {"CR LF", "a\r\n\r\n ", "\r\nthe rest\r\n"},
      {"the x after 4500 bytes of white space", "a" + far, "\nthe rest\n"},
  };
  Report report;
  for (const Input& input : inputs) {
    Report one;
    SharedFile file(input.before + cases.quit + input.rest);
    Outcome got{"", "", -1, "cannot write the input file", ""};
    if (file.ok()) got = Run(Stream::Shared(file), Stream::Pipe());
    Compare(one, got, {cases.text("first") + cases.answer('a') + cases.text("next"), {}, 0});
    const std::string left = file.ReadRest();
    if (left != input.rest) {
      one.Add("left in the input: expected " + Quote(input.rest) + ", got " + Quote(left));
    }
    report.AddPart(input.what, one);
  }
  return Finish("tests/runner.cpp", "an input file shared with the next reader", report);
}

// Nothing to read, or nowhere to write: the program must not hang, and must not succeed;
// it names a failure, but not the mere end of the input.
struct StreamsCase {
  const char* what;
  Stream in;
  Stream out;
  std::vector<const char*> out_texts;  // the texts that standard output must show
  bool line_end;                       // and then the line end that closes the prompt's line
  const char* error;                   // the text on standard error, if any
};

int RunStreams(const StreamsCase& c) {
  Spelled out;
  for (const char* name : c.out_texts) out = out + cases.text(name);
  if (c.line_end) out = out + kLineEnd;
  Report report;
  Compare(report, Run(c.in, c.out), {out, c.error ? cases.text(c.error) : Spelled{}, 1},
          c.out.kind == Stream::kPipe);
  return Finish("tests/runner.cpp", c.what, report);
}

const Stream kPipe = Stream::Pipe();
const Stream kClosed = Stream::Closed();
const Stream kNull = Stream::File(kNullDevice);
const Stream kDirectory = Stream::File("/");
const Stream kFull = Stream::File("/dev/full");

const std::map<std::string, StreamsCase> kStreams = {
    {"closed-input", {"a closed standard input", kClosed, kPipe, {"first"}, true, "read_error"}},
    {"null-input",
     {"the null device as standard input: a device, not an empty file",
      kNull,
      kPipe,
      {"first"},
      true,
      nullptr}},
    {"closed-output", {"a closed standard output", kNull, kClosed, {}, false, "write_error"}},
    {"directory-input",
     {"a directory as standard input", kDirectory, kPipe, {"first"}, true, "read_error"}},
    {"full-disk-stops-endless-input",
     {"endless input, output to a full disk",
      Stream::File("/dev/zero"),
      kFull,
      {},
      false,
      "write_error"}},
    // The first flush fails before anything is read, so the input's fault never shows.
    {"full-disk-before-unreadable-input",
     {"a directory as input, output to a full disk", kDirectory, kFull, {}, false, "write_error"}},
};

int FullDisk() {
  Report report;
  Compare(report, RunWithInput(std::string(1, cases.quit), kFull),
          {{}, cases.text("write_error"), 1}, false);
  return Finish("tests/runner.cpp", "output to a full disk", report);
}

// ---- With tests/smash.cpp as the program, built with the program's hardening

// A line that fits its array is read; one that overruns it ends the process at once,
// with STATUS_STACK_BUFFER_OVERRUN, before the overrun function returns and before
// anything more is written. A C runtime's own guard may say why on standard error.
int StackGuard() {
  struct Run {
    const char* what;
    std::string input;
    Spelled out;
    unsigned status;
  };
  const std::vector<Run> runs = {
      {"a line that fits", "1234567\n", Here("read 7 bytes\n", __LINE__), 0},
      {"a line that overruns the array", std::string(64, 'A') + "\n",
       Here("", __LINE__, "nothing after an overrun"), 0xC0000409},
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
  return Finish("tests/runner.cpp", "the stack guard", report);
}

// The guard differs at every start: a constant seed, a guard left as linked or at 0, or an
// entry point that does not seed it gives one value every time. Random 32-bit guards repeat
// in three starts once in a billion runs.
int StackGuardIsSeeded() {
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
  return Finish("tests/runner.cpp", "the stack guard's seed", report);
}

// ---- The runner's checks of itself, with tests/probe.cpp as the program

// A program that never ends fails within the run's limit, and the failure names what was
// still open, rather than leave it to the test's timeout.
int ReportsAHang() {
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
  return Finish("tests/runner.cpp", "a program that never ends", report);
}

// With SIGCHLD ignored the exit status is lost: that is a failure that says so, not 0.
int ReportsAFailedWait() {
#ifndef _WIN32
  std::signal(SIGCHLD, SIG_IGN);
#endif
  Report report;
  const Outcome got = RunWithInput("1");
  if (got.status != -1 || got.run_failure.find("could not be read") == std::string::npos) {
    report.Add("a lost exit status read as " + std::to_string(got.status) + ", run failure " +
               Quote(got.run_failure));
  }
  return Finish("tests/runner.cpp", "an exit status that cannot be read", report);
}

// The program holds its three streams and nothing else of the runner's, not even a file
// that the runner lets every child inherit.
int PassesOnlyItsStreams() {
  SharedFile spare(std::string(4099, '.'));
  spare.LetInherit();
  Report report;
  Compare(report, RunWithInput("f" + std::to_string(spare.handle()) + "\n"),
          {Here("", __LINE__, "no descriptor or handle but the three streams"), {}, 0});
  return Finish("tests/runner.cpp", "what the program inherits", report);
}

// The checks that run the program in a way of their own: live over pipes, with a reader
// that goes away, with a shared input file, with a full disk; and with the stand-ins.
const std::map<std::string, int (*)()> kOwnRuns = {
    {"live-session", LiveSession},
    {"end-of-input-while-waiting", EndOfInputWhileWaiting},
    {"output-fails-mid-session", OutputFailsMidSession},
    {"output-fails-then-input-ends", OutputFailsThenInputEnds},
    {"rest-after-quit-stays", RestAfterQuitStays},
    {"full-disk", FullDisk},
    {"reports-a-hang", ReportsAHang},
    {"reports-a-failed-wait", ReportsAFailedWait},
    {"passes-only-its-streams", PassesOnlyItsStreams},
    {"stack-guard", StackGuard},
    {"stack-guard-is-seeded", StackGuardIsSeeded},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: runner PROGRAM SOURCE_DIR CHECK [ARG]\n";
    return 2;
  }
  program = argv[1];
  source_dir = argv[2];
  const std::string check = argv[3];
  const std::string arg = argc > 4 ? argv[4] : "";
  try {
    cases = ReadCases(source_dir);
    if (check == "case") return RunCase(arg);
    if (check == "byte") return RunByte(arg);
    if (check == "every-pair") return RunEveryPair();
    if (check == "readme-session") return RunReadmeSession();
    if (check == "documents") return RunDocuments();
    if (check == "first-prompt") return FirstPromptListsTheOptions();
    if (kOwnRuns.count(check)) return kOwnRuns.at(check)();
    if (kStreams.count(check)) return RunStreams(kStreams.at(check));
  } catch (const BadFile& fault) {
    std::cout << fault.what() << "\n";
    return 1;
  }
  std::cerr << "runner: no check " << check << "\n";
  return 2;
}
