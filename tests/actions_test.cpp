#include "actions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "cases.h"

namespace {

// The texts as tests/cases.txt spells them, read once.
const Cases& Texts() {
  static const Cases cases = ReadCases(MENIU_SOURCE_DIR);
  return cases;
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
  punct A;
  std::string line;   // or, when empty, the answer to option `a`: the menu's own point
  std::string where;  // where the line is spelled, for a failure to name
};

std::string Here(int line) { return "tests/actions_test.cpp:" + std::to_string(line); }

Piece Line(const PointCase& c) {
  if (!c.line.empty()) return {c.line, c.where};
  const Spelled answer = Texts().answer('a');
  return {Bytes(answer), answer.back().where};
}

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.A.x << ", " << c.A.y; }

class Functie1Test : public ActionsTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(Functie1Test, WritesBothCoordinatesOnOneFlushedLine) {
  const Piece line = Line(GetParam());
  functie1(GetParam().A);
  EXPECT_EQ(written(), line.bytes) << "spelled at " << line.where;
  EXPECT_EQ(flushed(), line.bytes) << "spelled at " << line.where;
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Points, Functie1Test,
    ::testing::Values(PointCase{{111, 333}, "", ""},
                      PointCase{{-7, -5}, "functie1--7--5\n", Here(__LINE__)},
                      PointCase{{kMin, kMax}, "functie1--2147483648-2147483647\n", Here(__LINE__)},
                      PointCase{{kMax, kMin}, "functie1-2147483647--2147483648\n", Here(__LINE__)},
                      PointCase{{0, 0}, "functie1-0-0\n", Here(__LINE__)}));

TEST_F(ActionsTest, Functie2WritesItsLineNotTheNumberAndReturns123EveryTime) {
  const Spelled& line = Texts().text("functie2");
  EXPECT_EQ(functie2(), 123);
  EXPECT_EQ(functie2(), 123);
  EXPECT_EQ(written(), Bytes(line + line)) << "spelled at " << line.back().where;
}

TEST_F(ActionsTest, Functie3WritesOnlyItsLine) {
  const Spelled line = Texts().answer('c');
  functie3();
  EXPECT_EQ(written(), Bytes(line)) << "spelled at " << line.back().where;
}

}  // namespace
