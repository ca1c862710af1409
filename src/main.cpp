#include <cstdio>
#include <iostream>

#include "actions.h"

int main() {
  const punct A{111, 333};
  char opt = 0;

  std::cout << "introduceti o optiune a/b/c sau x pentru iesire :";
  // The read would flush through the stream tie anyway; flushing first lets a
  // broken standard output stop the program before it waits for more input.
  while (std::cout.flush() && std::cin >> opt) {
    if (opt == 'x') return 0;
    switch (opt) {
      case 'a':
        functie1(A);
        break;
      case 'b': {
        const std::int32_t nr = functie2();
        std::cout << nr << std::endl;
        break;
      }
      case 'c':
        functie3();
        break;
      default:
        break;
    }
    std::cout << "introduceti o optiune:";
  }

  // Input ended or failed before "x": close the prompt's line, as a shell does. Only
  // the C library's error indicator tells a failed read from the end of the input.
  const bool read_failed = std::ferror(stdin) != 0;
  if (std::cout) std::cout << std::endl;
  if (read_failed) std::cerr << "meniu: nu s-a putut citi intrarea standard\n";
  if (!std::cout) std::cerr << "meniu: nu s-a putut scrie la iesirea standard\n";
  return 1;
}
