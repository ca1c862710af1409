// The stack protector's guard and its failure, for every MinGW-w64 toolchain: the same
// guard whether or not the C runtime or GCC's libssp has one (their guards differ: libssp's
// loads a crypto provider and a dozen DLLs at every start and ends in a trap). It is
// seeded in the entry point, before anything protected runs, from the processor's own
// random source, RDRAND, which loads nothing; where the processor has none, or it keeps
// failing, from the system's, RtlGenRandom, loaded then and only then. A smashed stack
// ends the process at once, as /GS does. Nothing here may be protected: a function live
// while the guard changes would fail its own check.
#include <windows.h>

#include <cstdint>

#if !defined(__i386__)
#error "meniu.exe is a 32-bit x86 program: build it with i686 MinGW-w64 (MSYS2: MINGW32)"
#endif

#define MENIU_UNGUARDED __attribute__((no_stack_protector, always_inline)) inline

extern "C" {

// The names and the types that GCC's -fstack-protector code refers to.
std::uintptr_t __stack_chk_guard = 0xBB40E64E;  // replaced at the start
[[noreturn]] void __stack_chk_fail();
// Which source gave the guard: 'r' RDRAND, 's' RtlGenRandom, 'c' the clocks alone. For
// tests/smash.cpp, which shows it.
char meniu_guard_source = 0;

int mainCRTStartup();  // the C runtime's own entry point
int meniu_start();

}  // extern "C"

namespace {

MENIU_UNGUARDED bool HasRdrand() {
#ifdef MENIU_GUARD_AS_WITHOUT_RDRAND  // tests/smash.cpp's build of the fallback
  return false;
#else
  std::uint32_t a = 1, b, c = 0, d;
  __asm__("cpuid" : "+a"(a), "=b"(b), "+c"(c), "=d"(d));
  return (c >> 30) & 1;  // leaf 1, ECX bit 30
#endif
}

// Intel's advice is ten tries; 0 and all-ones are refused, since some processors return
// all-ones with the success flag set.
MENIU_UNGUARDED bool Rdrand(std::uint32_t& value) {
  for (int tries = 0; tries < 10; ++tries) {
    unsigned char ok;
    __asm__ volatile("rdrand %0; setc %1" : "=r"(value), "=qm"(ok)::"cc");
    if (ok && value != 0 && value != ~std::uint32_t{0}) return true;
  }
  return false;
}

// advapi32 is one of Windows' known DLLs, which only ever load from the system's folder.
MENIU_UNGUARDED bool SystemRandom(std::uint32_t& value) {
  const HMODULE advapi32 = LoadLibraryA("advapi32.dll");
  if (!advapi32) return false;
  using Generate = BOOLEAN(WINAPI*)(PVOID, ULONG);
  // Through void (*)(), the type that stands for any function.
  const auto generate = reinterpret_cast<Generate>(
      reinterpret_cast<void (*)()>(GetProcAddress(advapi32, "SystemFunction036")));  // RtlGenRandom
  return generate && generate(&value, sizeof value);
}

// What differs at every start, though whoever sees the start may guess it, as /GS's seed:
// for a Windows that has neither source, which none that runs the program is.
MENIU_UNGUARDED std::uint32_t Clocks() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return now.dwLowDateTime ^ counter.LowPart ^ (GetCurrentProcessId() << 8) ^
         (GetCurrentThreadId() << 20) ^ reinterpret_cast<std::uintptr_t>(&now);
}

}  // namespace

extern "C" __attribute__((no_stack_protector)) int meniu_start() {
  // The source's value as it is: nothing mixed in could make up for a weak one, and a
  // test of the guard could not see one through it.
  std::uint32_t seed = 0;
  char source = 'r';
  if (!HasRdrand() || !Rdrand(seed)) source = SystemRandom(seed) ? 's' : 'c';
  if (source == 'c') seed = Clocks();
  if (seed == 0 || seed == __stack_chk_guard) seed = ~__stack_chk_guard;
  __stack_chk_guard = seed;
  meniu_guard_source = source;
  return mainCRTStartup();
}

// Written as instructions, so that every compiler and build type gives the same bytes, which
// tests/check_exe.py finds in the exe. As /GS ends a process whose stack was overrun: at
// once, with nothing more from the damaged process, and STATUS_STACK_BUFFER_OVERRUN for
// whoever waits for it: by fast-fail where the processor has it (Windows 8 and newer), else
// by TerminateProcess.
__asm__(R"(
  .text
  .globl ___stack_chk_fail
  .def ___stack_chk_fail; .scl 2; .type 32; .endef
  .p2align 4
___stack_chk_fail:
  pushl $23                             # PF_FASTFAIL_AVAILABLE
  call *__imp__IsProcessorFeaturePresent@4
  testl %eax, %eax
  jz 1f
  movl $2, %ecx                         # FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
  int $0x29
1:
  pushl $0xC0000409                     # STATUS_STACK_BUFFER_OVERRUN
  pushl $-1                             # the current process
  call *__imp__TerminateProcess@8
  ud2
)");
