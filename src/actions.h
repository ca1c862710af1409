// The point record and the actions of the menu's options; each writes its answer to
// standard output and knows nothing of the menu or of standard input.
#ifndef MENIU_ACTIONS_H
#define MENIU_ACTIONS_H

#include <cstdint>
#include <iostream>

struct punct {
  std::int32_t x;
  std::int32_t y;
};

inline void functie1(punct A) {
  // The separator is a lone '-', so a negative y shows as "--5".
  std::cout << "functie1-" << A.x << '-' << A.y << std::endl;
}

inline std::int32_t functie2() {
  std::cout << "functie12\n";
  return 123;
}

inline void functie3() { std::cout << "functie3\n"; }

#endif
