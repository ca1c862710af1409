// The reader of tests/cases.txt: a mistake in the file is named by its line, and a quoted
// input reads back as the same bytes.
#include "cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows that every file needs, on lines 1 to 3.
const std::vector<std::string> kHead = {"{a} = A", "options = a", "quit = x"};

struct Mistake {
  const char* what;
  std::vector<std::string> rows;  // after kHead, from line 4
  std::string said;               // the start of the message
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.what; }

class MistakeTest : public ::testing::TestWithParam<Mistake> {};

TEST_P(MistakeTest, IsNamedByItsLine) {
  std::vector<std::string> rows = kHead;
  rows.insert(rows.end(), GetParam().rows.begin(), GetParam().rows.end());
  try {
    ParseCases(rows);
    FAIL() << "read without a word";
  } catch (const BadFile& fault) {
    EXPECT_EQ(std::string(fault.what()).substr(0, GetParam().said.size()), GetParam().said)
        << fault.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    CasesFile, MistakeTest,
    ::testing::Values(
        Mistake{"a case named twice",
                {"one | x | {a} | 0", "two | x | {a} | 0", "one | a | {a} | 0"},
                "tests/cases.txt:6: the case one is given at tests/cases.txt:4 already"},
        Mistake{"a text spelled twice",
                {"{a} = B"},
                "tests/cases.txt:4: the text {a} is given at tests/cases.txt:1 already"},
        Mistake{"a status out of range",
                {"big | x | {a} | 99999999999"},
                "tests/cases.txt:4: exit status 99999999999 is not one of 0 to 255"},
        Mistake{"a status just out of range",
                {"big | x | {a} | 256"},
                "tests/cases.txt:4: exit status 256 is not one of 0 to 255"},
        Mistake{"a {Name} that is no text",
                {"one | x | {A} | 0"},
                "tests/cases.txt:4: {A} is none of the texts above it"},
        Mistake{"a text used before it is spelled",
                {"one | x | {b} | 0", "{b} = B"},
                "tests/cases.txt:4: {b} is none of the texts above it"},
        Mistake{"an escape the grammar lacks",
                {"one | \\q | {a} | 0"},
                "tests/cases.txt:4: unknown escape \\q"}),
    [](const ::testing::TestParamInfo<Mistake>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c & 0xFF) ? *c : '_';
      return name;
    });

// What stands between Quote's quotes, read back by the grammar of the file's fields.
std::string ReadBack(const std::string& bytes) {
  const std::string quoted = Quote(bytes);
  return Bytes(Decode(quoted.substr(1, quoted.size() - 2), "", ParseCases(kHead)));
}

TEST(QuoteTest, EveryByteReadsBack) {
  for (int c = 0; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    EXPECT_EQ(ReadBack(byte), byte) << "byte " << c << ", quoted " << Quote(byte);
  }
}

TEST(QuoteTest, WhatTheGrammarGivesAMeaningReadsBack) {
  for (const std::string bytes : {"say \"x\"", "{a}", "a|b", " a ", "\\x41", "{", "}{a"}) {
    EXPECT_EQ(ReadBack(bytes), bytes) << "quoted " << Quote(bytes);
  }
}

}  // namespace
