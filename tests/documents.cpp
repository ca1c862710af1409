// README.md's tables of options and exit statuses, and those of the Romanian part of
// cmake/README.txt.in, read as a reader sees them and checked against the texts of
// tests/cases.txt, each fault naming the line to edit.
#include "documents.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace {

using Faults = std::vector<std::string>;

// Whether `text` holds `token` with no letter, digit, '-' or '_' right before or after it.
bool HasToken(const std::string& text, const std::string& token) {
  auto word = [](char c) { return std::isalnum(c & 0xFF) || c == '-' || c == '_'; };
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    const std::size_t after = at + token.size();
    if ((at == 0 || !word(text[at - 1])) && (after == text.size() || !word(text[after]))) {
      return true;
    }
  }
  return false;
}

struct Row {
  std::string key;   // the first column
  std::string text;  // the whole row, its lines joined with blanks
  std::string where;
};

// The table whose header line is `header`: its rows, each a line at the header's indent
// and the more indented lines under it, up to an empty line or, in Markdown, to the
// first line that is not a row.
std::vector<Row> ReadTable(Faults& faults, const std::string& source_dir, const std::string& file,
                           const std::string& header, std::string& where) {
  const std::vector<std::string> lines = ReadLines(source_dir + "/" + file, file);
  std::vector<Row> rows;
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find(header) == std::string::npos) ++at;
  if (at == lines.size()) {
    faults.push_back(file + ": no table whose header is " + Quote(header));
    return rows;
  }
  where = file + ":" + std::to_string(at + 1);
  const bool markdown = header[0] == '|';
  const std::size_t indent = lines[at].find_first_not_of(' ');
  for (++at; at < lines.size() && !lines[at].empty(); ++at) {
    const std::string& line = lines[at];
    if (markdown && line[0] != '|') break;
    if (markdown && line.find("---") != std::string::npos) continue;
    if (line.find_first_not_of(' ') == indent || rows.empty()) {
      std::string key = line.substr(std::min(line.size(), line.find_first_not_of("|` ")));
      key = key.substr(0, key.find_first_of("|` "));
      rows.push_back({key, "", file + ":" + std::to_string(at + 1)});
    }
    rows.back().text += " " + line;
  }
  for (Row& row : rows) {
    std::string joined;
    for (char c : row.text) {
      if (c != ' ' || (!joined.empty() && joined.back() != ' ')) joined += c;
    }
    row.text = joined;
  }
  return rows;
}

// Each option's row quotes every line of its text; the quitting option has a row; no row
// names an option that the program does not have.
void CheckOptions(Faults& faults, const Cases& cases, const std::string& source_dir,
                  const std::string& file, const std::string& header) {
  std::string where;
  const std::vector<Row> rows = ReadTable(faults, source_dir, file, header, where);
  if (rows.empty()) return;
  const std::string all = cases.options + cases.quit;
  for (char option : all) {
    const Row* row = nullptr;
    for (const Row& r : rows) {
      if (r.key == std::string(1, option)) row = &r;
    }
    if (!row) {
      faults.push_back(where + ": no row for the option " + std::string(1, option) + " of " +
                       (option == cases.quit ? cases.quit_where : cases.options_where));
      continue;
    }
    const ExpectedText text = cases.answer(option);
    const std::string bytes = Bytes(text);
    std::size_t begin = 0;
    for (std::size_t end; (end = bytes.find('\n', begin)) != std::string::npos; begin = end + 1) {
      const std::string line = bytes.substr(begin, end - begin);
      if (line.empty() || HasToken(row->text, line)) continue;
      std::size_t piece_end = 0;
      std::string spelled;
      for (const ExpectedPiece& piece : text) {
        piece_end += piece.bytes.size();
        if (begin < piece_end && spelled.empty()) spelled = piece.where;
      }
      faults.push_back(row->where + ": the answer to " + std::string(1, option) +
                       " does not show " + Quote(line) + ", as " + spelled + " spells it");
    }
  }
  for (const Row& row : rows) {
    if (row.key.size() == 1 && all.find(row.key) == std::string::npos) {
      faults.push_back(row.where + ": " + row.key + " is none of the options of " +
                       cases.options_where + " or " + cases.quit_where);
    }
  }
}

// The table quotes the program's error messages as they are, and the quitting option in
// the row of status 0.
void CheckStatuses(Faults& faults, const Cases& cases, const std::string& source_dir,
                   const std::string& file, const std::string& header) {
  std::string where;
  const std::vector<Row> rows = ReadTable(faults, source_dir, file, header, where);
  if (rows.empty()) return;
  std::string all;
  bool quits = false;
  for (const Row& row : rows) {
    all += row.text + " ";
    if (row.key == "0" && HasToken(row.text, std::string(1, cases.quit))) quits = true;
  }
  if (!quits) {
    faults.push_back(where + ": no row of status 0 names the option " + std::string(1, cases.quit) +
                     " of " + cases.quit_where);
  }
  for (const char* name : {"read_error", "write_error"}) {
    std::string message = Bytes(cases.text(name));
    if (!message.empty() && message.back() == '\n') message.pop_back();
    if (all.find(message) == std::string::npos) {
      faults.push_back(where + ": the table does not quote " + Quote(message) + ", as " +
                       cases.text(name).back().where + " spells it");
    }
  }
}

}  // namespace

std::vector<std::string> CheckDocuments(const Cases& cases, const std::string& source_dir) {
  Faults faults;
  CheckOptions(faults, cases, source_dir, "README.md", "| option | answer |");
  CheckStatuses(faults, cases, source_dir, "README.md", "| status | when |");
  CheckOptions(faults, cases, source_dir, "cmake/README.txt.in", "optiune   raspuns");
  CheckStatuses(faults, cases, source_dir, "cmake/README.txt.in", "cod   cand");
  return faults;
}

std::vector<std::string> CheckReadmeTxt(const Cases& cases, const std::string& build_dir) {
  Faults faults;
  CheckOptions(faults, cases, build_dir, "README.txt", "  option   answer");
  CheckStatuses(faults, cases, build_dir, "README.txt", "  status   when");
  return faults;
}

namespace {

std::vector<std::string> Headings(const std::vector<std::string>& lines) {
  std::vector<std::string> headings;
  bool in_code = false;
  for (const std::string& line : lines) {
    if (line.compare(0, 3, "```") == 0) in_code = !in_code;
    const std::size_t text = line.find_first_not_of('#');
    if (!in_code && text != 0 && text != std::string::npos && line[text] == ' ')
      headings.push_back(line.substr(text + 1));
  }
  return headings;
}

}  // namespace

std::vector<std::string> ReferenceFaults(
    const std::string& name, const std::vector<std::string>& lines,
    const std::map<std::string, std::vector<std::string>>& documents) {
  static const std::regex kLead("^[ \t]*((#+|//|[*])[ \t]*)?");
  static const std::regex kReference("\\b([A-Z]+[.]md)`?((,|'s)\\s+\"([^\"]+)\")?");
  std::string text;
  std::vector<std::size_t> starts;  // where each line begins in `text`
  for (const std::string& line : lines) {
    starts.push_back(text.size());
    text += std::regex_replace(line, kLead, "", std::regex_constants::format_first_only) + " ";
  }
  Faults faults;
  for (std::sregex_iterator it(text.begin(), text.end(), kReference), end; it != end; ++it) {
    const std::smatch& found = *it;
    const auto line = std::upper_bound(starts.begin(), starts.end(),
                                       static_cast<std::size_t>(found.position(0))) -
                      starts.begin();
    const std::string where = name + ":" + std::to_string(line) + ": ";
    const auto document = documents.find(found[1]);
    if (document == documents.end()) {
      faults.push_back(where + found[1].str() + " is no document of the project");
    } else if (found[4].matched) {
      const std::vector<std::string> headings = Headings(document->second);
      if (std::find(headings.begin(), headings.end(), found[4].str()) == headings.end())
        faults.push_back(where + found[1].str() + " has no heading \"" + found[4].str() + "\"");
    }
  }
  return faults;
}
