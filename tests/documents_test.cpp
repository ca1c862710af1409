// The documents and sections that a file names: each kind of broken reference is named
// by its line, and those that resolve pass.
#include "documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names are put together here, so that the project's own check of its references does
// not read them in this file: "@" stands for the document, "&" for one that is not there.
const std::string kGuide = std::string("GUIDE") + ".md";
const std::string kGone = std::string("HACKING") + ".md";

std::vector<std::string> Named(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    for (std::size_t at; (at = line.find_first_of("@&")) != std::string::npos;)
      line.replace(at, 1, line[at] == '@' ? kGuide : kGone);
  }
  return lines;
}

const std::map<std::string, std::vector<std::string>> kDocuments = {
    {kGuide, {"# Guide", "", "## The release", "```", "# not a heading", "```"}},
};

struct Reference {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> faults;
};

void PrintTo(const Reference& r, std::ostream* os) { *os << r.what; }

class ReferenceTest : public ::testing::TestWithParam<Reference> {};

TEST_P(ReferenceTest, IsNamedByItsLine) {
  EXPECT_EQ(ReferenceFaults("file", Named(GetParam().lines), kDocuments), Named(GetParam().faults));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ReferenceTest,
    ::testing::Values(Reference{"a section that is a heading", {"see (`@`, \"The release\")"}, {}},
                      Reference{"a document alone", {"x", "as @'s rules say"}, {}},
                      Reference{"a section renamed",
                                {"x", "see (`@`, \"The Windows release\")"},
                                {"file:2: @ has no heading \"The Windows release\""}},
                      Reference{"a section after 's",
                                {"@'s \"Guides\""},
                                {"file:1: @ has no heading \"Guides\""}},
                      Reference{"a line of a code block is no heading",
                                {"@, \"not a heading\""},
                                {"file:1: @ has no heading \"not a heading\""}},
                      Reference{"a reference across two lines of a comment",
                                {"# rests on (@,", "  # \"Releases\")"},
                                {"file:1: @ has no heading \"Releases\""}},
                      Reference{"a document split off",
                                {"", "", "as `&` says"},
                                {"file:3: & is no document of the project"}},
                      Reference{"a quoted name beside a document is no section",
                                {"Read(\"@\", \"| option |\")"},
                                {}}));

}  // namespace
