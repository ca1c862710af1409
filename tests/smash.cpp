// A program with the stack protector that meniu.exe has, and an overflow that its input
// sets off: a line longer than 7 bytes runs past a local array. The stack guard must
// then end the process before the function returns into what the overflow wrote, and
// before anything more is written.
#include <cstdio>

namespace {

#ifdef _MSC_VER
__declspec(noinline)
#else
__attribute__((noinline))
#endif
    std::size_t ReadLine(std::FILE* in) {
  volatile char line[8];  // volatile: no compiler drops the stores past its end
  std::size_t size = 0;
  for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) line[size++] = static_cast<char>(c);
  return line[0] ? size : 0;  // read back, or the array would be set but unused
}

}  // namespace

int main() {
  const std::size_t size = ReadLine(stdin);
  std::printf("read %u bytes\n", static_cast<unsigned>(size));
  return 0;
}
