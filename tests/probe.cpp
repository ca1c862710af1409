// A stand-in for the program, for the runner's checks of itself. The first byte of its
// input says what it does:
//   h  reads on and never ends while its input stays open, as a program that hangs;
//   1  exits with status 1;
//   f  reads a number, then writes a line for each descriptor or handle it holds beyond its
//      three streams: on POSIX every one open from 3 up, on Win32 the handle of that number
//      when it is a file of 4099 bytes, as the runner made it;
//   g  writes a stack guard as tests/smash.cpp does, but a weak one: after gc the same at
//      every start, after gn one whose three high bytes are.
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

int main() {
  const int what = std::getchar();
  if (what == 'h') {
    while (std::getchar() != EOF) {
    }
    return 0;
  }
  if (what == '1') return 1;
  if (what == 'g') {
#ifdef _WIN32
    const unsigned long id = GetCurrentProcessId();
#else
    const unsigned long id = static_cast<unsigned long>(getpid());
#endif
    const unsigned long low = std::getchar() == 'n' ? id & 0xFF : 0xEE;
    std::printf("guard 00c0ff%02lx source=rdrand advapi32=no processor-rdrand=yes\n", low);
    return 0;
  }
  if (what != 'f') return 2;
  unsigned long long number = 0;
  if (std::scanf("%llu", &number) != 1) return 2;
#ifdef _WIN32
  LARGE_INTEGER size{};
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number));
  if (GetFileSizeEx(handle, &size) && size.QuadPart == 4099) std::printf("handle %llu\n", number);
#else
  for (int fd = 3; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) std::printf("descriptor %d\n", fd);
  }
#endif
  return 0;
}
