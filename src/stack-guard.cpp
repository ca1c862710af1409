// The stack protector's guard and its failure, for a MinGW-w64 C runtime older than 11,
// which has none of its own. GCC's libssp would seed the guard through CryptoAPI, which
// loads a crypto provider and a dozen DLLs at every start; this one is seeded as MSVC's
// /GS and the newer MinGW-w64 runtimes seed theirs, from the clocks and the process's
// ids, in the entry point, before any protected function runs. Nothing here may be
// protected: a function live while the guard changes would fail its own check.
#include <windows.h>

#include <cstdint>

extern "C" {

// The names and the types that GCC's -fstack-protector code refers to.
std::uintptr_t __stack_chk_guard = 0xBB40E64E;  // replaced at the start
[[noreturn]] void __stack_chk_fail();

int mainCRTStartup();  // the C runtime's own entry point
int meniu_start();

__attribute__((no_stack_protector)) int meniu_start() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  std::uintptr_t seed = now.dwLowDateTime ^ now.dwHighDateTime;
  seed ^= GetCurrentProcessId() ^ GetCurrentThreadId() ^ GetTickCount();
  seed ^= static_cast<std::uintptr_t>(count.LowPart) ^ static_cast<std::uintptr_t>(count.HighPart);
  seed ^= reinterpret_cast<std::uintptr_t>(&now);  // where the stack landed
  if (seed == 0 || seed == __stack_chk_guard) seed = ~__stack_chk_guard;
  __stack_chk_guard = seed;
  return mainCRTStartup();
}

// As /GS ends a process whose stack was overrun: at once, with nothing more from the
// damaged process, and STATUS_STACK_BUFFER_OVERRUN for whoever waits for it.
__attribute__((no_stack_protector)) void __stack_chk_fail() {
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE)) {
    __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
  }
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}

}  // extern "C"
