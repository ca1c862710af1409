// The checks of the documents: against tests/cases.txt, the session that README.md shows,
// run as typed there, and the tables of options and exit statuses (tests/documents.cpp);
// the documents and sections that the project's files point to.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "documents.h"

// The session in README.md, typed in as shown: what follows a prompt on its line is the
// user's, and the line end after it the terminal's echo. Every other line of it must be a
// line of an answer: a line that is neither names itself, rather than run the program
// on what is left.
int RunReadmeSession(const std::string&) {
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
  ExpectedText shown;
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

// README.txt is made beside the program, or one folder up where each configuration builds
// in a folder of its own.
int RunReadmeTxt(const std::string&) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::u8path(program).parent_path();
  const fs::path dir = fs::exists(beside / "README.txt") ? beside : beside.parent_path();
  Report report;
  for (const std::string& fault : CheckReadmeTxt(cases, dir.u8string())) report.Add(fault);
  return Finish(dir.generic_u8string() + "/README.txt",
                "its English tables against tests/cases.txt", report);
}

int RunDocuments(const std::string&) {
  Report report;
  for (const std::string& fault : CheckDocuments(cases, source_dir)) report.Add(fault);
  return Finish("README.md and cmake/README.txt.in", "their tables against tests/cases.txt",
                report);
}

// Every document a file names exists, and every section it names in quotes after one is
// a heading of that document (ReferenceFaults): the project's documents, scripts,
// workflows and sources.
int CheckReferences(const std::string&) {
  namespace fs = std::filesystem;
  const fs::path root = fs::u8path(source_dir);
  std::vector<fs::path> files;
  std::map<std::string, std::vector<std::string>> documents;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files.push_back(entry.path());
    const std::string name = entry.path().filename().u8string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
      documents[name] = ReadLines(entry.path().u8string(), name);
  }
  for (const char* dir : {".ci", ".github", "cmake", "src", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  Report report;
  for (const fs::path& path : files) {
    const std::string name = fs::relative(path, root).generic_u8string();
    for (const std::string& fault :
         ReferenceFaults(name, ReadLines(path.u8string(), name), documents))
      report.Add(fault);
  }
  return Finish("the project's files", "the documents and sections they name", report);
}
