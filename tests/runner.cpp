// Runs one check of the built program and says, on failure, which line to edit:
//
//   runner PROGRAM SOURCE_DIR CHECK [ARG]
//
// CHECK is a name of tests/checks.def, the one list of the checks, and ARG the case's
// name (a row of tests/cases.txt) or the byte's value in hex for the checks run once each.
// PROGRAM is the built meniu, but for the runner's checks of itself (tests/probe.cpp's)
// and for the stack guard's (tests/smash.cpp's). Exits 0 when the check holds, 1 when it
// fails, 2 when it is called wrong (no such check, or the wrong number of arguments).
#include <iostream>
#include <map>
#include <string>

#include "check.h"

namespace {

#define CHECK(name, program, where, runs, function) {name, function},
const std::map<std::string, int (*)(const std::string&)> kChecks = {
#include "checks.def"
};
#undef CHECK

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: runner PROGRAM SOURCE_DIR CHECK [ARG]\n";
    return 2;
  }
  program = argv[1];
  source_dir = argv[2];
  const std::string check = argv[3];
  const std::string arg = argc > 4 ? argv[4] : "";
  const auto found = kChecks.find(check);
  if (found == kChecks.end()) {
    std::cerr << "runner: no check " << check << " in tests/checks.def\n";
    return 2;
  }
  try {
    cases = ReadCases(source_dir);
    return found->second(arg);
  } catch (const BadFile& fault) {
    std::cout << fault.what() << "\n";
    return 1;
  }
}
