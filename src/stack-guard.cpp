// The stack protector's guard and its failure, for every MinGW-w64 toolchain: the same
// guard whether or not the C runtime or GCC's libssp has one (their guards differ: libssp's
// loads a crypto provider and a dozen DLLs at every start and ends in a trap). It is
// seeded from the system's random source, RtlGenRandom, as the runtimes' and MSVC's are,
// in the entry point, before anything protected runs; a smashed stack ends the process at
// once, as /GS does. Nothing here may be protected: a function live while the guard
// changes would fail its own check.
#include <windows.h>
// After windows.h, which it needs.
#include <ntsecapi.h>

#include <cstdint>

#if !defined(__i386__)
#error "meniu.exe is a 32-bit x86 program: build it with i686 MinGW-w64 (MSYS2: MINGW32)"
#endif

extern "C" {

// The names and the types that GCC's -fstack-protector code refers to.
std::uintptr_t __stack_chk_guard = 0xBB40E64E;  // replaced at the start
[[noreturn]] void __stack_chk_fail();

int mainCRTStartup();  // the C runtime's own entry point
int meniu_start();

__attribute__((no_stack_protector)) int meniu_start() {
  std::uintptr_t seed = 0;
  if (!RtlGenRandom(&seed, sizeof seed)) {
    // It does not fail on any Windows that runs the program; should it, the guard still
    // differs at every start rather than stay the constant above.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    seed = now.dwLowDateTime ^ GetCurrentProcessId() ^ (GetCurrentThreadId() << 16);
    seed ^= reinterpret_cast<std::uintptr_t>(&now);  // where the stack landed
  }
  if (seed == 0 || seed == __stack_chk_guard) seed = ~__stack_chk_guard;
  __stack_chk_guard = seed;
  return mainCRTStartup();
}

}  // extern "C"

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
