// Reads tests/cases.txt: its texts, options and cases in the one escape grammar, each
// byte kept with the line that spells it; and the helpers that compare and quote bytes.
#include "cases.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// The bytes that have an escape of one letter, and those letters, in the same order: what
// Quote writes and Decode reads.
const std::string kEscaped = "\n\t\v\f\r\\";
const std::string kEscapes = "ntvfr\\";

}  // namespace

ExpectedText operator+(ExpectedText a, const ExpectedText& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Bytes(const ExpectedText& text) {
  std::string bytes;
  for (const ExpectedPiece& piece : text) bytes += piece.bytes;
  return bytes;
}

ExpectedText AsWritten(ExpectedText text) {
#ifdef _WIN32
  for (ExpectedPiece& piece : text) {
    std::string crlf;
    for (char c : piece.bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    piece.bytes = crlf;
  }
#endif
  return text;
}

std::size_t DifferenceAt(const std::string& want, const std::string& got) {
  return static_cast<std::size_t>(
      std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first - want.begin());
}

std::string FirstDifference(const ExpectedText& want, const std::string& got) {
  const std::size_t at = DifferenceAt(Bytes(want), got);
  std::string where = want.empty() ? "" : want.back().where;
  std::size_t end = 0;
  for (const ExpectedPiece& piece : want) {
    end += piece.bytes.size();
    if (at < end) {
      where = piece.where;
      break;
    }
  }
  return "first difference at byte " + std::to_string(at) + ", in " + where;
}

std::string Quote(const std::string& bytes) {
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const bool edge = i == 0 || i + 1 == bytes.size();
    if (kEscaped.find(static_cast<char>(c)) != std::string::npos) {
      text += '\\';
      text += kEscapes[kEscaped.find(static_cast<char>(c))];
    } else if (c >= 32 && c < 127 && c != '"' && c != '{' && c != '|' && !(c == ' ' && edge)) {
      text += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text + "\"";
}

const ExpectedText& Cases::text(const std::string& name) const {
  const auto found = texts.find(name);
  if (found == texts.end()) throw BadFile("tests/cases.txt: no text {" + name + "}");
  return found->second;
}

ExpectedText Cases::answer(char option) const {
  if (options.find(option) == std::string::npos) return {};
  return text(std::string(1, option));
}

std::vector<std::string> ReadLines(const std::string& path, const std::string& name) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw BadFile(name + ": cannot be read");
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// What reads as a name between braces, though only IsNameChar makes one.
bool LooksLikeNameChar(char c) { return std::isalnum(c & 0xFF) || c == '_' || c == '-'; }

}  // namespace

// The one escape grammar: \n \t \v \f \r \\ \xHH stand for bytes, {name} for a text above;
// every other byte stands for itself. Each byte keeps the line that spells it.
ExpectedText Decode(const std::string& field, const std::string& where, const Cases& cases) {
  ExpectedText text;
  auto literal = [&](char c) {
    if (text.empty() || text.back().where != where) text.push_back({"", where});
    text.back().bytes += c;
  };
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '{') {
      const std::size_t end = field.find('}', i);
      const std::string name = end == std::string::npos ? "" : field.substr(i + 1, end - i - 1);
      if (!name.empty() && std::all_of(name.begin(), name.end(), LooksLikeNameChar)) {
        const auto found = cases.texts.find(name);
        if (found == cases.texts.end()) {
          throw BadFile(where + ": {" + name +
                        "} is none of the texts above it (a { that starts no name is \\x7B)");
        }
        text = text + found->second;
        i = end;
        continue;
      }
      literal(c);
    } else if (c != '\\') {
      literal(c);
    } else if (i + 1 == field.size()) {
      throw BadFile(where + ": a lone \\ at the end of a field; a \\ is \\\\");
    } else {
      const char kind = field[++i];
      if (kEscapes.find(kind) != std::string::npos) {
        literal(kEscaped[kEscapes.find(kind)]);
      } else if (kind == 'x' && i + 2 < field.size() && std::isxdigit(field[i + 1] & 0xFF) &&
                 std::isxdigit(field[i + 2] & 0xFF)) {
        literal(static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        throw BadFile(where + ": unknown escape \\" + std::string(1, kind) +
                      " (escapes: \\n \\t \\v \\f \\r \\\\ \\xHH with two hex digits)");
      }
    }
  }
  return text;
}

namespace {

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = row.find('|', start);
    fields.push_back(Trim(row.substr(start, bar - start)));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

}  // namespace

Cases ReadCases(const std::string& source_dir) {
  return ParseCases(ReadLines(source_dir + "/tests/cases.txt", "tests/cases.txt"));
}

Cases ParseCases(const std::vector<std::string>& rows) {
  Cases cases;
  // Where each case, text and setting is first given: a second one would silently win.
  std::map<std::string, std::string> given;
  const auto once = [&given](const std::string& what, const std::string& where) {
    const auto first = given.emplace(what, where);
    if (!first.second)
      throw BadFile(where + ": " + what + " is given at " + first.first->second + " already");
  };
  for (std::size_t line = 1; line <= rows.size(); ++line) {
    const std::string row = Trim(rows[line - 1]);
    const std::string where = "tests/cases.txt:" + std::to_string(line);
    const std::size_t equals = row.find('=');
    const std::string key = Trim(row.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trim(row.substr(equals + 1));
    if (row.empty() || row[0] == '#') continue;
    if (row.find('|') != std::string::npos) {
      const std::vector<std::string> fields = Fields(row);
      // The build reads the names too, as letters, digits and '-'.
      if ((fields.size() != 4 && fields.size() != 5) ||
          fields[0].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
              std::string::npos ||
          fields[0].empty() || fields[3].find_first_not_of("0123456789") != std::string::npos ||
          fields[3].empty() ||
          (fields.size() == 5 && fields[4] != "windows" && fields[4] != "unix")) {
        throw BadFile(where + ": not name | input | output | status [| windows or unix]: " + row);
      }
      if (fields[3].size() > 3 || std::stoi(fields[3]) > 255) {
        throw BadFile(where + ": exit status " + fields[3] + " is not one of 0 to 255");
      }
      once("the case " + fields[0], where);
      Case c{fields[0],
             where,
             Bytes(Decode(fields[1], where, cases)),
             Decode(fields[2], where, cases),
             std::stoi(fields[3]),
             fields.size() == 5 ? fields[4] : ""};
      cases.cases.push_back(c);
    } else if (key.size() > 2 && key.front() == '{' && key.back() == '}' &&
               std::all_of(key.begin() + 1, key.end() - 1, IsNameChar)) {
      const std::string name = key.substr(1, key.size() - 2);
      once("the text " + key, where);
      ExpectedText text = Decode(value, where + ": " + key, cases);
      cases.texts[name] = text;
    } else if (key == "options" && !value.empty()) {
      once("options", where);
      cases.options = value;
      cases.options_where = where + ": options = " + value;
    } else if (key == "quit" && value.size() == 1) {
      once("quit", where);
      cases.quit = value[0];
      cases.quit_where = where + ": quit = " + value;
    } else {
      throw BadFile(where + ": cannot read the row: " + row);
    }
  }
  if (cases.options.empty() || !cases.quit) {
    throw BadFile("tests/cases.txt: no row `options = letters` or `quit = letter`");
  }
  for (char option : cases.options) {
    if (!cases.texts.count(std::string(1, option))) {
      throw BadFile(cases.options_where + ": option " + std::string(1, option) + " has no text {" +
                    std::string(1, option) + "} above");
    }
  }
  return cases;
}
