"""Reads a built meniu.exe's headers, imports and resources back out of it.

usage: python check_exe.py meniu.exe VERSION TOOLCHAIN MANIFEST MINIMUM README

TOOLCHAIN is msvc or mingw (with the project's stack guard, src/stack-guard.cpp). Checks that
it is a 32-bit x86 console program that needs no DLL that a fresh Windows lacks, with the
hardening that the toolchain gives it, that its header names MINIMUM (major.minor) as the
oldest Windows it runs on, what Explorer shows under Properties > Details against VERSION,
and that the manifest asks for no more rights than the user's, leaves the code page alone
and names, as Windows' own identifiers, the Windows versions that MANIFEST, the source it was
built from, names, the oldest of them MINIMUM; and that README, the zip's README.txt,
names those Windows versions in both its parts.
"""

import re
import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24

# The DLLs that each toolchain's exe may import, Windows' own: MinGW's runtime is msvcrt,
# MSVC's is linked in. No ADVAPI32: the stack guard loads it only where the processor has
# no RDRAND, and libssp's guard would import it for CryptoAPI.
IMPORTS = {
    "mingw": {"kernel32.dll": None, "msvcrt.dll": None},
    "msvc": {"kernel32.dll": None},
}

# What supportedOS says, as Microsoft defines it, with the version each Windows reports and
# how README.txt names it.
WINDOWS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": ("Windows Vista", (6, 0), ["Vista"]),
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": ("Windows 7", (6, 1), ["7"]),
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": ("Windows 8", (6, 2), ["8"]),
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": ("Windows 8.1", (6, 3), ["8.1"]),
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": ("Windows 10 and 11", (10, 0), ["10", "11"]),
}
# README.txt's sentence in each part: the oldest Windows, then the newer ones.
README_RUNS_ON = [
    ("Romanian", re.compile(r"ruleaza pe Windows (\S+) si pe cele mai noi \(([^)]*)\)")),
    ("English", re.compile(r"runs on Windows (\S+) and newer \(([^)]*)\)")),
]

exe, version, toolchain, source_manifest, minimum, readme = sys.argv[1:7]
minimum = tuple(int(n) for n in minimum.split("."))


def supported_os(root):
    return {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}


def windows_names(ids):
    known = sorted((WINDOWS[i] for i in ids if i in WINDOWS), key=lambda windows: windows[1])
    return ", ".join([windows[0] for windows in known] + sorted(i for i in ids if i not in WINDOWS))


SUPPORTED_OS = supported_os(ET.parse(source_manifest).getroot())

pe = pefile.PE(exe)
faults = []


def expect(what, got, want):
    if got != want:
        faults.append(f"{what}: expected {want!r}, got {got!r}")


def split(most, least):
    return [most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF]


expect("machine", pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"])
expect("subsystem", pe.OPTIONAL_HEADER.Subsystem,
       pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"])
header = pe.OPTIONAL_HEADER
for what, got in [
    ("OS version", (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion)),
    ("subsystem version", (header.MajorSubsystemVersion, header.MinorSubsystemVersion)),
]:
    expect(f"the header's {what}, the oldest Windows it runs on", got, minimum)

# Each imported function by the address of its slot (pefile's, with the image base), for the
# code that calls through it.
slots = {}
imports = {}
for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
    dll = entry.dll.decode().lower()
    for function in entry.imports:
        name = function.name.decode() if function.name else f"#{function.ordinal}"
        imports.setdefault(dll, set()).add(name)
        slots[function.address] = (dll, name)
allowed = IMPORTS[toolchain]
expect("DLLs beyond Windows' own", sorted(set(imports) - set(allowed)), [])
for dll, names in sorted(imports.items()):
    if allowed.get(dll) is not None and names - allowed[dll]:
        faults.append(f"from {dll}: expected only {sorted(allowed[dll])}, got also "
                      f"{sorted(names - allowed[dll])} (libssp's stack guard?)")

# The hardening: ASLR, DEP, TERMINAL_SERVER_AWARE and the whole 32-bit address space from
# both toolchains; then each one's own: MSVC's stack cookie, SafeSEH table and Control
# Flow Guard; MinGW's NO_SEH (it registers no SEH handler, and has no SafeSEH table to
# list one) and the project's stack guard.
dll_flags = pe.OPTIONAL_HEADER.DllCharacteristics
wanted = ["DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVER_AWARE"]
wanted += ["GUARD_CF"] if toolchain == "msvc" else ["NO_SEH"]
for flag in wanted:
    if not dll_flags & pefile.DLL_CHARACTERISTICS[f"IMAGE_DLLCHARACTERISTICS_{flag}"]:
        faults.append(f"DllCharacteristics: no {flag}")
if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS[
        "IMAGE_FILE_LARGE_ADDRESS_AWARE"]:
    faults.append("Characteristics: not LARGE_ADDRESS_AWARE")

code = [(section.VirtualAddress, section.get_data()) for section in pe.sections
        if section.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]]


def calls_to(target):
    """The addresses of the direct calls (E8 rel32) to the address target."""
    found = []
    for start, data in code:
        for at in (m.start() for m in re.finditer(rb"\xE8", data)):
            if len(data) >= at + 5 and start + at + 5 + int.from_bytes(
                    data[at + 1:at + 5], "little", signed=True) == target:
                found.append(start + at)
    return found


def through_slot(name):
    """The addresses that call the import name, directly or through its thunk."""
    found = []
    for slot, (_, imported) in slots.items():
        if imported != name:
            continue
        # call [slot] (FF 15), or jmp [slot] (FF 25), a thunk that is called
        pattern = re.compile(rb"\xFF[\x15\x25]" + re.escape(slot.to_bytes(4, "little")))
        for start, data in code:
            for m in pattern.finditer(data):
                at = start + m.start()
                found += [at] if m.group()[1] == 0x15 else calls_to(at)
    return found


if toolchain == "msvc":
    config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    for field, what in [("SecurityCookie", "/GS"), ("SEHandlerTable", "/SAFESEH"),
                        ("GuardCFFunctionTable", "/guard:cf")]:
        if not config or not getattr(config.struct, field, 0):
            faults.append(f"load configuration: no {field} ({what})")
else:
    # The project's failure routine, as src/stack-guard.cpp spells it, the same bytes in
    # every build type: fast-fail where the processor has it, else TerminateProcess.
    routine = re.compile(rb"\x6A\x17\xFF\x15(....)\x85\xC0\x74\x07\xB9\x02\x00\x00\x00"
                         rb"\xCD\x29\x68\x09\x04\x00\xC0\x6A\xFF\xFF\x15(....)\x0F\x0B",
                         re.DOTALL)
    found = [(start + m.start(), m) for start, data in code for m in routine.finditer(data)]
    if pe.__data__.find(b"stack smashing detected") != -1:
        faults.append("a stack guard other than the project's is linked in (libssp's, or "
                      "the C runtime's): its message is in the exe")
    if len(found) != 1:
        faults.append("the stack guard's failure is not the project's (src/stack-guard.cpp): "
                      f"expected it once, with fast-fail and TerminateProcess, found {len(found)}")
    else:
        at, m = found[0]
        for group, want in [(1, "IsProcessorFeaturePresent"), (2, "TerminateProcess")]:
            slot = slots.get(int.from_bytes(m.group(group), "little"))
            expect("the stack guard's failure calls", slot, ("kernel32.dll", want))
        if not calls_to(at):
            faults.append("no function checks the stack guard: the code is not compiled with "
                          "-fstack-protector-strong (meniu_hardening)")
    # Seeded where the exe starts, before the C runtime: its entry point asks the processor
    # whether it has RDRAND (cpuid, before any jump, call or return: code of its own, not
    # of a function that happens to follow), takes it (rdrand to a register, 0F C7 /6),
    # and else loads RtlGenRandom by its name, SystemFunction036.
    entry = pe.OPTIONAL_HEADER.AddressOfEntryPoint
    start = [(begin, data) for begin, data in code if begin <= entry < begin + len(data)]
    near = start[0][1][entry - start[0][0]:][:1024] if start else b""
    for what, pattern in [("cpuid", rb"^[^\xC2\xC3\xE8\xE9\xEB\xFF]{0,48}\x0F\xA2"),
                          ("rdrand", rb"\x0F\xC7[\xF0-\xF7]")]:
        if not re.search(pattern, near):
            faults.append(f"the entry point does not seed the stack guard by {what}: it is not "
                          "meniu_start (-e in CMakeLists.txt)")
    for function in ["LoadLibraryA", "GetProcAddress"]:
        if not any(entry <= at < entry + 1024 for at in through_slot(function)):
            faults.append(f"the entry point does not call {function}: the stack guard has no "
                          "fallback where the processor lacks RDRAND")
    if pe.__data__.find(b"\0SystemFunction036\0") == -1 or not re.search(
            rb"\0advapi32\.dll\0", pe.__data__, re.IGNORECASE):
        faults.append("the stack guard's fallback does not name advapi32.dll and "
                      "SystemFunction036, RtlGenRandom")
    # NO_SEH holds while no code links a handler into the chain at fs:[0]: a mov or pop
    # to fs:[0] from any register (64 A3, 64 89 /r, 64 8F 05, with the address 0).
    registers = re.compile(rb"\x64(?:\xA3|\x89[\x05\x0D\x15\x1D\x25\x2D\x35\x3D]|\x8F\x05)"
                           rb"\x00\x00\x00\x00")
    for start, data in code:
        for found_at in registers.finditer(data):
            faults.append(f"NO_SEH, yet the code at {start + found_at.start():#x} "
                          "writes fs:[0], the head of the SEH chain")

numbers = [int(n) for n in version.split(".")]
numbers += [0] * (4 - len(numbers))
if not hasattr(pe, "VS_FIXEDFILEINFO"):
    sys.exit(f"{exe}: no version resource")
fixed = pe.VS_FIXEDFILEINFO[0]
expect("FILEVERSION", split(fixed.FileVersionMS, fixed.FileVersionLS), numbers)
expect("PRODUCTVERSION", split(fixed.ProductVersionMS, fixed.ProductVersionLS), numbers)

tables, translations = {}, None
for info in pe.FileInfo[0]:
    if info.Key == b"StringFileInfo":
        tables = {table.LangID.upper(): table.entries for table in info.StringTable}
    elif info.Key == b"VarFileInfo":
        translations = [var.entry.get(b"Translation") for var in info.Var]
expect("string tables", list(tables), [b"041804B0"])
expect("Translation", translations, ["0x0418 0x04b0"])
strings = tables.get(b"041804B0", {})
for key, want in [
    (b"ProductName", b"meniu"),
    (b"FileVersion", version.encode()),
    (b"ProductVersion", version.encode()),
    (b"OriginalFilename", b"meniu.exe"),
    (b"InternalName", b"meniu"),
]:
    expect(key.decode(), strings.get(key), want)
description = strings.get(b"FileDescription", b"")
if not description or not description.isascii():
    faults.append(f"FileDescription: expected a text without diacritics, got {description!r}")

# Exactly one manifest: a linker that adds its own beside the resource file's would
# leave Windows to pick one.
manifests = [
    pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries
    if kind.id == RT_MANIFEST
    for name in kind.directory.entries
    for language in name.directory.entries
]
expect("manifests", len(manifests), 1)
if manifests:
    root = ET.fromstring(manifests[0])
    levels = [e.attrib for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    expect("requestedExecutionLevel", levels, [{"level": "asInvoker", "uiAccess": "false"}])
    listed = supported_os(root)
    if listed != SUPPORTED_OS:
        faults.append(f"supportedOS: expected {windows_names(SUPPORTED_OS)}, got "
                      f"{windows_names(listed)}")
    unknown = sorted(listed - set(WINDOWS))
    if unknown:
        faults.append(f"supportedOS: {', '.join(unknown)} names no Windows version")
    elif listed:
        oldest = min((WINDOWS[i] for i in listed), key=lambda windows: windows[1])[:2]
        expect(f"the oldest Windows in the manifest, {oldest[0]}, in the header", oldest[1],
               minimum)
    pages = [e.tag for e in root.iter() if e.tag.endswith("}activeCodePage")]
    expect("activeCodePage", pages, [])

# README.txt names the Windows of the source's manifest, in both parts, oldest first.
with open(readme, encoding="ascii", newline="") as file:
    readme_text = " ".join(file.read().split())
want = [name for windows in sorted((WINDOWS[i] for i in SUPPORTED_OS if i in WINDOWS),
                                   key=lambda windows: windows[1]) for name in windows[2]]
for part, sentence in README_RUNS_ON:
    found = sentence.search(readme_text)
    named = [found.group(1)] + re.split(r", | and | si ", found.group(2)) if found else []
    if named != want:
        faults.append(f"{readme}: its {part} part names the Windows {named or 'nowhere'}, the "
                      f"manifest {want} (cmake/README.txt.in)")

if faults:
    sys.exit(f"{exe}:\n  " + "\n  ".join(faults))
print(f"{exe}: i386 console program importing {', '.join(sorted(imports))}; "
      f"{', '.join(wanted)}, LARGE_ADDRESS_AWARE; version {version}, asInvoker, "
      f"runs on {windows_names(SUPPORTED_OS)}; the header's oldest "
      f"{minimum[0]}.{minimum[1]}")
