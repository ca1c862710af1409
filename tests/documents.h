// The documents' tables against tests/cases.txt: README.md's tables of options and exit
// statuses, and those of the Romanian part of cmake/README.txt.in.
#ifndef MENIU_TESTS_DOCUMENTS_H
#define MENIU_TESTS_DOCUMENTS_H

#include <string>
#include <vector>

#include "cases.h"

// What does not hold, one fault each, naming the document's line ("README.md:12: ...");
// empty when every table shows each answer and message as cases.txt spells it.
std::vector<std::string> CheckDocuments(const Cases& cases, const std::string& source_dir);

#endif
