// One function of ADVAPI32 in an exe that must import none, for exe.check to refuse.
#include <windows.h>

extern "C" {
extern void* const meniu_extra_import;
void* const meniu_extra_import = reinterpret_cast<void*>(&GetUserNameA);
}
