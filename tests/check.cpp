// What the runner's checks share (check.h): the runs, the comparisons and the report, and
// the program's own lines, found again in what it wrote.
#include "check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

std::string program;
std::string source_dir;
Cases cases;

ExpectedText ExpectedHere(const char* file, int line, const std::string& bytes,
                          const std::string& what) {
  return {
      {bytes, std::string(file) + ":" + std::to_string(line) + (what.empty() ? "" : ": " + what)}};
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char NoOption() {
  char other = 'q';
  while (cases.options.find(other) != std::string::npos || other == cases.quit) ++other;
  return other;
}

namespace {

// A string literal of the program's sources, as the program writes it, and its line.
struct Literal {
  std::string bytes;
  std::string where;  // src/main.cpp:LINE
};

// The plain string literals of one source file: comments, characters and raw strings are
// skipped, and the common escapes decoded.
void ReadLiterals(const std::filesystem::path& path, const std::string& name,
                  std::vector<Literal>& literals) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  const std::string text = read.str();
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (text.compare(i, 2, "//") == 0) {
      i = std::min(text.find('\n', i), text.size()) - 1;  // the line end is counted above
    } else if (text.compare(i, 2, "/*") == 0 || (c == 'R' && text.compare(i + 1, 2, "\"(") == 0)) {
      // A comment or a raw string, whose lines count but whose text is no plain literal.
      const std::size_t end = std::min(text.find(c == 'R' ? ")\"" : "*/", i + 2), text.size());
      line += static_cast<int>(std::count(text.begin() + i, text.begin() + end, '\n'));
      i = end + 1;
    } else if (c == '\'' || c == '"') {
      std::string bytes;
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != c && text[j] != '\n'; ++j) {
        if (text[j] != '\\') {
          bytes += text[j];
          continue;
        }
        const char e = text[++j];
        const std::string named = "ntr0\\\"'";
        const std::string meant = {'\n', '\t', '\r', '\0', '\\', '"', '\''};
        if (named.find(e) != std::string::npos) {
          bytes += meant[named.find(e)];
        } else if (e == 'x') {
          bytes += static_cast<char>(std::stoi(text.substr(j + 1, 2), nullptr, 16));
          j += 2;
        }
      }
      if (c == '"' && bytes.size() > 1) {
        literals.push_back({bytes, name + ":" + std::to_string(line)});
      }
      i = j;
    }
  }
}

std::vector<Literal> ProgramLiterals() {
  std::vector<Literal> literals;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(source_dir + "/src", failed)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h") {
      ReadLiterals(entry.path(), "src/" + entry.path().filename().string(), literals);
    }
  }
  return literals;
}

}  // namespace

std::string WrittenBy(const std::string& got, std::size_t at) {
  static const std::vector<Literal> literals = ProgramLiterals();
  const Literal* best = nullptr;
  std::string best_bytes;
  for (const Literal& literal : literals) {
    const std::string bytes = Bytes(AsWritten({{literal.bytes, ""}}));
    if (best && bytes.size() <= best_bytes.size()) continue;
    const std::size_t from = at >= bytes.size() ? at - bytes.size() + 1 : 0;
    const std::size_t found = got.find(bytes, from);
    if (found != std::string::npos && found <= at) {
      best = &literal;
      best_bytes = bytes;
    }
  }
  return best ? best->where + ": " + Quote(best->bytes) : "";
}

std::string Difference(const ExpectedText& want, const std::string& got) {
  const std::string by = WrittenBy(got, DifferenceAt(Bytes(want), got));
  return FirstDifference(want, got) + (by.empty() ? "" : "; the program wrote " + by);
}

void CompareStream(Report& report, const std::string& stream, const ExpectedText& want,
                   const std::string& got, const std::string& where) {
  const ExpectedText written = AsWritten(want);
  if (Bytes(written) == got) return;
  report.Add(stream + ":\n    expected " + Quote(Bytes(written)) + "\n    got      " + Quote(got) +
             "\n    " + (where.empty() ? Difference(written, got) : where));
}

void CompareStatus(Report& report, int want, int got) {
  if (got == want) return;
  report.Add("exit status: expected " + std::to_string(want) + ", got " +
             (got == -1 ? std::string("none") : std::to_string(got)));
}

void AddRunFailure(Report& report, const std::string& failure) {
  if (!failure.empty()) report.Add("the run: " + failure);
}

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

Outcome RunWithInput(const std::string& input, const Stream& out) {
  SharedFile file(input);
  if (!file.ok()) return {"", "", -1, "cannot write the input file", ""};
  return Run(Stream::Shared(file), out);
}

void Compare(Report& report, const Outcome& got, const Expected& expected, bool out_checked,
             const std::string& out_where) {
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
