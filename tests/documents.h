// The documents' tables against tests/cases.txt: README.md's tables of options and exit
// statuses, and those of the Romanian part of cmake/README.txt.in; and the documents and
// sections that a file names.
#ifndef MENIU_TESTS_DOCUMENTS_H
#define MENIU_TESTS_DOCUMENTS_H

#include <map>
#include <string>
#include <vector>

#include "cases.h"

// What does not hold, one fault each, naming the document's line ("README.md:12: ...");
// empty when every table shows each answer and message as cases.txt spells it.
std::vector<std::string> CheckDocuments(const Cases& cases, const std::string& source_dir);

// The same of the English tables in the zip's README.txt, which packing makes from
// README.md's: what it read of them in CMake is read here again.
std::vector<std::string> CheckReadmeTxt(const Cases& cases, const std::string& build_dir);

// Where the file `name`, of `lines`, names a document that is not one of `documents`
// (each name's lines), or a section in quotes after it, as in (`RELEASING.md`, "The
// release"), that is no heading of it outside its code blocks: "NAME:LINE: ...". Comment
// marks and indents at the start of a line are read past, so a reference broken over two
// lines of a comment counts.
std::vector<std::string> ReferenceFaults(
    const std::string& name, const std::vector<std::string>& lines,
    const std::map<std::string, std::vector<std::string>>& documents);

#endif
