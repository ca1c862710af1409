// tests/cases.txt, read once for every test that needs what the program must write: the
// texts, the options and the end-to-end cases, with where each byte is spelled, so that a
// failure can name the line to edit.
#ifndef MENIU_TESTS_CASES_H
#define MENIU_TESTS_CASES_H

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Bytes the program must write, and the line that spells them ("tests/cases.txt:N: {next}").
struct ExpectedPiece {
  std::string bytes;
  std::string where;
};

// An expected output: pieces in the order they must come.
using ExpectedText = std::vector<ExpectedPiece>;

ExpectedText operator+(ExpectedText a, const ExpectedText& b);
std::string Bytes(const ExpectedText& text);

// On Windows a text-mode stream writes each line feed as CR LF.
ExpectedText AsWritten(ExpectedText text);

// The index of the first byte where `got` parts from `want`.
std::size_t DifferenceAt(const std::string& want, const std::string& got);

// Where `got` first parts from `want`: "first difference at byte N, in WHERE", naming the
// line that spells the byte expected there (or the last one, when `got` runs on).
std::string FirstDifference(const ExpectedText& want, const std::string& got);

// The bytes in the escapes of cases.txt, quoted, for messages: what stands between the
// quotes reads back as the same bytes.
std::string Quote(const std::string& bytes);

// A mistake in a file that the tests read: the message names FILE:LINE.
struct BadFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Case {
  std::string name;
  std::string where;  // tests/cases.txt:LINE
  std::string input;
  ExpectedText output;
  int status = 0;
  std::string only;  // "windows", "unix" or empty
};

struct Cases {
  std::map<std::string, ExpectedText> texts;  // {name} = text
  std::string options;                        // each answered by the text of its own name
  std::string options_where;
  char quit = 0;  // the option that ends the program
  std::string quit_where;
  std::vector<Case> cases;

  // The text {name}; a test that names a text cases.txt lacks is a BadFile too.
  const ExpectedText& text(const std::string& name) const;
  // What option `option` answers: its text, or nothing for another byte.
  ExpectedText answer(char option) const;
};

// Reads SOURCE_DIR/tests/cases.txt; throws BadFile, naming the line.
Cases ReadCases(const std::string& source_dir);
// The same, from the file's lines.
Cases ParseCases(const std::vector<std::string>& rows);

// One field of cases.txt in its escape grammar, as bytes that keep the line `where` that
// spells them, or that of the text {name} they stand for; throws BadFile.
ExpectedText Decode(const std::string& field, const std::string& where, const Cases& cases);

// The lines of a text file, without their line ends (LF or CR LF); throws BadFile.
std::vector<std::string> ReadLines(const std::string& path, const std::string& name);

#endif
