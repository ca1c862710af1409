// A program with the stack protector that meniu.exe has, linked as it is. Its input is one
// line. The line "guard" makes it write the stack guard's value, which must differ at every
// start. Any other line is read into a local array of 8 bytes: a longer one runs past it,
// and the stack guard must then end the process before the function returns into what the
// overflow wrote, and before anything more is written.
#include <cstdint>
#include <cstdio>
#include <cstring>

// The guard of each toolchain's stack protector, set before main runs.
#ifdef _MSC_VER
extern "C" std::uintptr_t __security_cookie;
#define MENIU_GUARD __security_cookie
#define MENIU_NOINLINE __declspec(noinline)
#else
extern "C" std::uintptr_t __stack_chk_guard;
#define MENIU_GUARD __stack_chk_guard
#define MENIU_NOINLINE __attribute__((noinline))
#endif

namespace {

MENIU_NOINLINE std::size_t ReadLine(std::FILE* in, bool& guard) {
  volatile char line[8];  // volatile: no compiler drops the stores past its end
  std::size_t size = 0;
  for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) line[size++] = static_cast<char>(c);
  char read[8] = {};
  for (std::size_t i = 0; i < size && i < sizeof read; ++i) read[i] = line[i];
  guard = size == 5 && std::memcmp(read, "guard", 5) == 0;
  return size;
}

}  // namespace

int main() {
  bool guard = false;
  const std::size_t size = ReadLine(stdin, guard);
  if (guard) {
    std::printf("guard %08llx\n", static_cast<unsigned long long>(MENIU_GUARD));
  } else {
    std::printf("read %u bytes\n", static_cast<unsigned>(size));
  }
  return 0;
}
