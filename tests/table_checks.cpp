// The checks of the table of tests/cases.txt and of what its options make: the prompts;
// each case; each byte value; every pair of options; the first prompt's list of the options.
#include <iostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "check.h"

namespace {
const char* const kFile = "tests/table_checks.cpp";
}  // namespace

// Both prompts, once: every other check of the program expects them, so a prompt that
// is not the one cases.txt spells fails here alone, and they do not run.
int CheckPrompts(const std::string&) {
  const std::string input{NoOption(), cases.quit};
  Report report;
  Compare(report, RunWithInput(input), {cases.text("first") + cases.text("next"), {}, 0});
  return Finish(kFile, "the two prompts, input " + Quote(input), report);
}

// A case for another kind of host is skipped, with 77, which tests/CMakeLists.txt says.
int RunCase(const std::string& name) {
  for (const Case& c : cases.cases) {
    if (c.name != name) continue;
    if ((c.only == "windows" && !kWindows) || (c.only == "unix" && kWindows)) {
      std::cout << c.where << ": " << name << " is only for " << c.only << "\n";
      return 77;
    }
    Report report;
    Compare(report, RunWithInput(c.input), {c.output, {}, c.status});
    return Finish(c.where, name + ", input " + Quote(c.input), report);
  }
  std::cout << "tests/cases.txt: no case " << name << "\n";
  return 1;
}

// One byte value, then the option that quits: an option gets its answer, white space
// nothing, every other byte the follow-up prompt alone.
int RunByte(const std::string& hex) {
  const char byte = static_cast<char>(std::stoi(hex, nullptr, 16));
  std::string what = "byte 0x" + hex;
  if (std::isgraph(byte & 0xFF)) what += " (" + std::string(1, byte) + ")";
  const ExpectedText& first = cases.text("first");
  const ExpectedText& next = cases.text("next");
  const bool other = cases.answer(byte).empty() && !IsSpace(byte) && byte != cases.quit;
  Expected expected{first, {}, 0};
  if (kWindows && byte == '\x1A') {
    expected = {first + ExpectedHere(kFile, __LINE__, "\n",
                                     "Ctrl-Z ends text-mode input; the line is closed"),
                {},
                1};
  } else if (IsSpace(byte)) {
    expected.out = first + ExpectedHere(kFile, __LINE__, "", "white space gets no answer");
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
    const std::string by = WrittenBy(got.out, want_first.size());
    out_where = "first difference at byte " + std::to_string(want_first.size()) + ", in " +
                cases.options_where + ": " + what + " got an answer, as an option does" +
                (by.empty() ? "" : "; the program wrote " + by);
  }
  Report report;
  Compare(report, got, expected, true, out_where);
  return Finish(cases.options_where, what + ", then " + std::string(1, cases.quit), report);
}

// Every ordered pair of the options and of a byte that is none, each pair once next to
// each other and once with white space between, then the option that quits: an answer
// that depends on the option before it fails here.
int RunEveryPair(const std::string&) {
  const std::string symbols = cases.options + NoOption();
  std::string input;
  for (char a : symbols) {
    for (char b : symbols) input += std::string{a, b};
  }
  for (char a : symbols) {
    for (char b : symbols) input += std::string{a, ' ', b, '\n'};
  }
  input += cases.quit;
  ExpectedText out = cases.text("first");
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
  // A difference past the first prompt is in the answer to one option after another.
  const std::size_t first_ends = Bytes(AsWritten(cases.text("first"))).size();
  std::string out_where;
  if (got.out != want) {
    const std::size_t at = DifferenceAt(want, got.out);
    for (const auto& answer : answers) {
      if (at >= first_ends && at < answer.first) {
        out_where = Difference(AsWritten(out), got.out) + "; in the answer to " + answer.second;
        break;
      }
    }
  }
  Report report;
  Compare(report, got, {out, {}, 0}, true, out_where);
  return Finish(kFile, "every-pair, input " + Quote(input), report);
}

// The first prompt names the options as "a/b/c": an option added to cases.txt alone, or
// to the prompt alone, fails here.
int FirstPromptListsTheOptions(const std::string&) {
  const ExpectedText& first = cases.text("first");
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
