// The menu: the first prompt, then one option at a time from standard input, each
// answered by its action and followed by the follow-up prompt, until "x". An input that
// ends or fails first, or an output that cannot be written, ends it with status 1.
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#if defined(__MINGW32__) && !defined(__SSP_STRONG__) && !defined(__SSP_ALL__)
// meniu_hardening's -fstack-protector-strong guards main's locals; an exe without it
// would pass every test but exe.check, which is left out where no Python has pefile.
#error "meniu.exe is compiled with the stack protector: link meniu_hardening"
#endif

#include "actions.h"

int main() {
#ifdef _WIN32
  // In text mode the C runtime's buffer holds translated bytes, so where the "x" stood in
  // the file cannot be found again to leave the rest for the next reader. Read the bytes
  // as they are: a CR is white space anyway, and Ctrl-Z is the end of the input below.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  const punct A{111, 333};
  char opt = 0;

  std::cout << "introduceti o optiune a/b/c sau x pentru iesire :";
  // The read would flush through the stream tie anyway; flushing first lets a
  // broken standard output stop the program before it waits for more input.
  while (std::cout.flush() && std::cin >> opt) {
#ifdef _WIN32
    if (opt == '\x1A') break;  // Ctrl-Z, which text mode would have taken as the end
#endif
    if (opt == 'x') {
      // What the C library read ahead of the "x" goes back to a shared, seekable input.
      std::fseek(stdin, 0, SEEK_CUR);
      return 0;
    }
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
