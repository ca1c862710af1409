// The actions on their own, against the texts and numbers of tests/cases.txt, and the
// points whose lines only this test shows: negative, the extremes, zero.
#include "actions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "cases.h"

namespace {

// The texts as tests/cases.txt spells them, read once.
const Cases& Texts() {
  static const Cases cases = ReadCases(MENIU_SOURCE_DIR);
  return cases;
}

// The text {name} of cases.txt read as a number; a text that is none fails where it is.
std::int32_t Number(const std::string& name) {
  const ExpectedText& text = Texts().text(name);
  const std::string bytes = Bytes(text);
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(bytes, &used);
  } catch (const std::exception&) {
  }
  if (bytes.empty() || used != bytes.size() || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw BadFile(text.back().where + ": not a 32-bit number: " + Quote(bytes));
  }
  return static_cast<std::int32_t>(value);
}

// Stands in for the console: keeps what was written and how much of it was flushed.
class ConsoleBuf : public std::stringbuf {
 public:
  std::string flushed;

 protected:
  int sync() override {
    flushed = str();
    return 0;
  }
};

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::cout.rdbuf(&console_); }
  void TearDown() override { std::cout.rdbuf(saved_); }

  std::string written() const { return console_.str(); }
  std::string flushed() const { return console_.flushed; }

 private:
  ConsoleBuf console_;
  std::streambuf* saved_ = nullptr;
};

struct PointCase {
  std::optional<punct> A;  // none: the menu's own point, from cases.txt
  std::string line;        // the answer to option `a` for the menu's point
  std::string where;       // where the line is spelled, for a failure to name
};

std::string WrittenAt(int line) { return "tests/actions_test.cpp:" + std::to_string(line); }

ExpectedPiece Line(const PointCase& c) {
  if (c.A) return {c.line, c.where};
  const ExpectedText answer = Texts().answer('a');
  return {Bytes(answer), answer.back().where};
}

void PrintTo(const PointCase& c, std::ostream* os) {
  if (c.A) {
    *os << c.A->x << ", " << c.A->y;
  } else {
    *os << "the menu's point";
  }
}

class Functie1Test : public ActionsTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(Functie1Test, WritesBothCoordinatesOnOneFlushedLine) {
  const ExpectedPiece line = Line(GetParam());
  functie1(GetParam().A.value_or(punct{Number("point_x"), Number("point_y")}));
  EXPECT_EQ(written(), line.bytes) << "spelled at " << line.where;
  EXPECT_EQ(flushed(), line.bytes) << "spelled at " << line.where;
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Points, Functie1Test,
    ::testing::Values(
        PointCase{std::nullopt, "", ""},
        PointCase{punct{-7, -5}, "functie1--7--5\n", WrittenAt(__LINE__)},
        PointCase{punct{kMin, kMax}, "functie1--2147483648-2147483647\n", WrittenAt(__LINE__)},
        PointCase{punct{kMax, kMin}, "functie1-2147483647--2147483648\n", WrittenAt(__LINE__)},
        PointCase{punct{0, 0}, "functie1-0-0\n", WrittenAt(__LINE__)}));

TEST_F(ActionsTest, Functie2WritesItsLineNotTheNumberAndReturnsTheSameEveryTime) {
  const ExpectedText& line = Texts().text("functie2");
  const std::int32_t nr = Number("nr");
  const std::string where = "spelled at " + Texts().text("nr").back().where;
  EXPECT_EQ(functie2(), nr) << where;
  EXPECT_EQ(functie2(), nr) << where;
  EXPECT_EQ(written(), Bytes(line + line)) << "spelled at " << line.back().where;
}

TEST_F(ActionsTest, Functie3WritesOnlyItsLine) {
  const ExpectedText line = Texts().answer('c');
  functie3();
  EXPECT_EQ(written(), Bytes(line)) << "spelled at " << line.back().where;
}

}  // namespace
