// The checks of the program as a live process over pipes, and with streams that the table
// of cases cannot give: closed, shared, a device, a directory, a full disk.
#include <string>
#include <utility>
#include <vector>

#include "check.h"

namespace {
const char* const kFile = "tests/stream_checks.cpp";
const ExpectedText kLineEnd =
    ExpectedHere(kFile, __LINE__, "\n", "the line end that closes the prompt's line");
}  // namespace

// Each reply, and the prompt after it, must be on the pipe while the program waits for
// the next option: the test sends that option only once both have come.
int LiveSession(const std::string&) {
  const ExpectedText& next = cases.text("next");
  const std::vector<std::pair<std::string, ExpectedText>> steps = {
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
    const ExpectedText reply = AsWritten(step.second);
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
  return Finish(kFile, "a live session over pipes", report);
}

int EndOfInputWhileWaiting(const std::string&) {
  Report report;
  Child meniu(program, Stream::Pipe(), Stream::Pipe());
  if (!meniu.start_failure().empty()) report.Add(meniu.start_failure());
  const ExpectedText& first = cases.text("first");
  CompareStream(report, "stdout before the input ends", first,
                meniu.Receive(1, Bytes(AsWritten(first))));
  meniu.Close(0);
  CompareStream(report, "stdout after it", kLineEnd, meniu.Receive(1));
  CompareStatus(report, 1, meniu.Wait());
  CompareStream(report, "stderr (the end of the input is no error)", {}, meniu.Receive(2));
  AddRunFailure(report, meniu.run_failure());
  return Finish(kFile, "the input ends while the program waits", report);
}

namespace {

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
    const ExpectedText& first = cases.text("first");
    CompareStream(one, "stdout", first, meniu.Receive(1, Bytes(AsWritten(first))));
    meniu.Close(1);
    meniu.Send(input.first);
    if (input_ends) meniu.Close(0);
    CompareStatus(one, 1, meniu.Wait());
    CompareStream(one, "stderr", cases.text("write_error"), meniu.Receive(2));
    AddRunFailure(one, meniu.run_failure());
    report.AddPart("input " + Quote(input.first) + ", " + input.second, one);
  }
  return Finish(kFile, what, report);
}

}  // namespace

int OutputFailsMidSession(const std::string&) {
  return OutputFails(
      {{"a\n" + std::string(1, cases.quit), "the answer cannot be written"},
       {std::string{NoOption(), '\n', cases.quit}, "the prompt before the next read cannot be"}},
      false, "the reader of standard output goes away mid-session");
}

int OutputFailsThenInputEnds(const std::string&) {
  return OutputFails({{"", "the line end cannot be written"}}, true,
                     "the reader of standard output goes away, then the input ends");
}

// As in `{ meniu; cat; } < file`: what follows the "x" in a seekable input is left for
// the next reader, although the C library read ahead of the "x" to fill its buffer: with
// line feeds, with CR LF (which Windows' text mode would count twice), and with the "x"
// past the C library's first buffer.
int RestAfterQuitStays(const std::string&) {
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
  return Finish(kFile, "an input file shared with the next reader", report);
}

namespace {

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
  ExpectedText out;
  for (const char* name : c.out_texts) out = out + cases.text(name);
  if (c.line_end) out = out + kLineEnd;
  Report report;
  Compare(report, Run(c.in, c.out), {out, c.error ? cases.text(c.error) : ExpectedText{}, 1},
          c.out.kind == Stream::kPipe);
  return Finish(kFile, c.what, report);
}

const Stream kPipe = Stream::Pipe();
const Stream kClosed = Stream::Closed();
const Stream kNull = Stream::File(kNullDevice);
const Stream kDirectory = Stream::File("/");
const Stream kFull = Stream::File("/dev/full");

}  // namespace

int ClosedInput(const std::string&) {
  return RunStreams({"a closed standard input", kClosed, kPipe, {"first"}, true, "read_error"});
}

int NullInput(const std::string&) {
  return RunStreams({"the null device as standard input: a device, not an empty file",
                     kNull,
                     kPipe,
                     {"first"},
                     true,
                     nullptr});
}

int ClosedOutput(const std::string&) {
  return RunStreams({"a closed standard output", kNull, kClosed, {}, false, "write_error"});
}

int DirectoryInput(const std::string&) {
  return RunStreams(
      {"a directory as standard input", kDirectory, kPipe, {"first"}, true, "read_error"});
}

int FullDiskStopsEndlessInput(const std::string&) {
  return RunStreams({"endless input, output to a full disk",
                     Stream::File("/dev/zero"),
                     kFull,
                     {},
                     false,
                     "write_error"});
}

// The first flush fails before anything is read, so the input's fault never shows.
int FullDiskBeforeUnreadableInput(const std::string&) {
  return RunStreams(
      {"a directory as input, output to a full disk", kDirectory, kFull, {}, false, "write_error"});
}

int FullDisk(const std::string&) {
  Report report;
  Compare(report, RunWithInput(std::string(1, cases.quit), kFull),
          {{}, cases.text("write_error"), 1}, false);
  return Finish(kFile, "output to a full disk", report);
}
