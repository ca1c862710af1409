"""Reads a built meniu.exe's headers, imports and resources back out of it.

usage: python check_exe.py meniu.exe VERSION TOOLCHAIN MANIFEST

TOOLCHAIN is msvc, mingw (with the project's stack guard) or mingw-crt (with the guard of
a MinGW-w64 C runtime that has one). Checks that it is a 32-bit x86 console program that
needs no DLL that a fresh Windows lacks, with the hardening that the toolchain gives it, what
Explorer shows under Properties > Details against VERSION, and that the manifest asks for
no more rights than the user's, leaves the code page alone and names the Windows versions
that MANIFEST, the source it was built from, names.
"""

import re
import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24

# The DLLs that each toolchain's exe may import: Windows' own. MinGW's runtime is msvcrt;
# MSVC's is linked in. Neither stack guard needs more (libssp's would import ADVAPI32).
IMPORTS = {
    "mingw": {"kernel32.dll", "msvcrt.dll"},
    "mingw-crt": {"kernel32.dll", "msvcrt.dll"},
    "msvc": {"kernel32.dll"},
}

exe, version, toolchain, source_manifest = sys.argv[1:5]


def supported_os(root):
    return {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}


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
imports = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
expect("DLLs beyond Windows' own", sorted(imports - IMPORTS[toolchain]), [])

# The hardening: ASLR, DEP, TERMINAL_SERVER_AWARE and the whole 32-bit address space from
# both toolchains; then each one's own: MSVC's stack cookie, SafeSEH table and Control
# Flow Guard; MinGW's NO_SEH (it registers no SEH handler, and has no SafeSEH table to
# list one) and its stack guard: the project's, which fast-fails with no message, or the
# C runtime's, whose message is linked in.
dll_flags = pe.OPTIONAL_HEADER.DllCharacteristics
wanted = ["DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVER_AWARE"]
wanted += ["GUARD_CF"] if toolchain == "msvc" else ["NO_SEH"]
for flag in wanted:
    if not dll_flags & pefile.DLL_CHARACTERISTICS[f"IMAGE_DLLCHARACTERISTICS_{flag}"]:
        faults.append(f"DllCharacteristics: no {flag}")
if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS[
        "IMAGE_FILE_LARGE_ADDRESS_AWARE"]:
    faults.append("Characteristics: not LARGE_ADDRESS_AWARE")
if toolchain == "msvc":
    config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    for field, what in [("SecurityCookie", "/GS"), ("SEHandlerTable", "/SAFESEH"),
                        ("GuardCFFunctionTable", "/guard:cf")]:
        if not config or not getattr(config.struct, field, 0):
            faults.append(f"load configuration: no {field} ({what})")
else:
    # The failure message of libssp and of the runtimes that have their own guard.
    guard_message = pe.__data__.find(b"stack smashing detected") != -1
    # mov ecx, FAST_FAIL_STACK_COOKIE_CHECK_FAILURE; int 0x29
    fast_fail = pe.__data__.find(b"\xB9\x02\x00\x00\x00\xCD\x29") != -1
    if toolchain == "mingw" and (guard_message or not fast_fail):
        faults.append("the stack guard is not the project's (src/stack-guard.cpp)"
                      + (": libssp's is linked in" if guard_message else ""))
    if toolchain == "mingw-crt" and not guard_message:
        faults.append("no stack protector (-fstack-protector-strong) linked in")
    # NO_SEH holds while no code links a handler into the chain at fs:[0]: a mov or pop
    # to fs:[0] from any register (64 A3, 64 89 /r, 64 8F 05, with the address 0).
    registers = re.compile(rb"\x64(?:\xA3|\x89[\x05\x0D\x15\x1D\x25\x2D\x35\x3D]|\x8F\x05)"
                           rb"\x00\x00\x00\x00")
    for section in pe.sections:
        if section.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]:
            for found in registers.finditer(section.get_data()):
                faults.append(f"NO_SEH, yet the code at {section.VirtualAddress + found.start():#x} "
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
    expect("supportedOS", supported_os(root), SUPPORTED_OS)
    pages = [e.tag for e in root.iter() if e.tag.endswith("}activeCodePage")]
    expect("activeCodePage", pages, [])

if faults:
    sys.exit(f"{exe}:\n  " + "\n  ".join(faults))
print(f"{exe}: i386 console program importing {', '.join(sorted(imports))}; "
      f"{', '.join(wanted)}, LARGE_ADDRESS_AWARE; version {version}, asInvoker, "
      f"{len(SUPPORTED_OS)} supported Windows versions")
