// A program with the stack protector that meniu.exe has, linked as it is. Its input is one
// line. The line "guard" makes it write the stack guard's value, which must differ at every
// start, with the source that gave it, whether ADVAPI32 is loaded and whether the
// processor has RDRAND; "failure" what its failure routine does, read from its code, since
// a processor with fast-fail never runs the fallback. Any other line is read into a local array of
// 8 bytes: a longer one runs past it, and the stack guard must then end the process before the
// function returns into what the overflow wrote, and before anything more is written.
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __GNUC__
#include <cpuid.h>
#endif

// The guard of each toolchain's stack protector, set before main runs.
#ifdef _MSC_VER
extern "C" std::uintptr_t __security_cookie;
#define MENIU_GUARD __security_cookie
#define MENIU_NOINLINE __declspec(noinline)
#else
extern "C" std::uintptr_t __stack_chk_guard;
extern "C" char meniu_guard_source;  // src/stack-guard.cpp's
#define MENIU_GUARD __stack_chk_guard
#define MENIU_NOINLINE __attribute__((noinline))
#endif

namespace {

#ifdef _MSC_VER
const char* Failure() { return "the C runtime's"; }
const char* Source() { return "msvc"; }
bool HasRdrand() { return false; }
#else
const char* Source() {
  switch (meniu_guard_source) {
    case 'r':
      return "rdrand";
    case 's':
      return "system";
    case 'c':
      return "clocks";
    default:
      return "none";
  }
}

bool HasRdrand() {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_RDRND);
}

extern "C" void __stack_chk_fail();

// The routine of src/stack-guard.cpp, byte for byte, its two calls through the import
// slots of IsProcessorFeaturePresent and TerminateProcess.
const char* Failure() {
  static const unsigned char kRoutine[] = {0x6A, 0x17, 0xFF, 0x15, 0,    0,    0,    0,    0x85,
                                           0xC0, 0x74, 0x07, 0xB9, 0x02, 0x00, 0x00, 0x00, 0xCD,
                                           0x29, 0x68, 0x09, 0x04, 0x00, 0xC0, 0x6A, 0xFF, 0xFF,
                                           0x15, 0,    0,    0,    0,    0x0F, 0x0B};
  const unsigned char* code = reinterpret_cast<const unsigned char*>(&__stack_chk_fail);
  for (std::size_t i = 0; i < sizeof kRoutine; ++i) {
    const bool slot = (i >= 4 && i < 8) || (i >= 28 && i < 32);
    if (!slot && code[i] != kRoutine[i]) return "another routine";
  }
  const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  const struct {
    std::size_t at;
    const char* name;
  } calls[] = {{4, "IsProcessorFeaturePresent"}, {28, "TerminateProcess"}};
  for (const auto& call : calls) {
    void* const* slot;
    std::memcpy(&slot, code + call.at, sizeof slot);
    if (*slot != reinterpret_cast<void*>(GetProcAddress(kernel32, call.name))) {
      return "a routine that calls other functions";
    }
  }
  return "fast-fail, else TerminateProcess";
}
#endif

MENIU_NOINLINE std::size_t ReadLine(std::FILE* in, bool& guard, bool& failure) {
  volatile char line[8];  // volatile: no compiler drops the stores past its end
  std::size_t size = 0;
  for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) line[size++] = static_cast<char>(c);
  char read[8] = {};
  for (std::size_t i = 0; i < size && i < sizeof read; ++i) read[i] = line[i];
  guard = size == 5 && std::memcmp(read, "guard", 5) == 0;
  failure = size == 7 && std::memcmp(read, "failure", 7) == 0;
  return size;
}

}  // namespace

int main() {
  bool guard = false;
  bool failure = false;
  const std::size_t size = ReadLine(stdin, guard, failure);
  if (failure) {
    std::printf("failure: %s\n", Failure());
  } else if (guard) {
    std::printf("guard %08llx source=%s advapi32=%s processor-rdrand=%s\n",
                static_cast<unsigned long long>(MENIU_GUARD), Source(),
                GetModuleHandleA("advapi32.dll") ? "yes" : "no", HasRdrand() ? "yes" : "no");
  } else {
    std::printf("read %u bytes\n", static_cast<unsigned>(size));
  }
  return 0;
}
