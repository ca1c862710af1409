# Run by cpack after it has packed the Windows zip, before it copies it out and takes its
# checksum: makes its bytes independent of who packs it and of the file system's order,
# checks what it holds, and writes the build record and the package managers' manifests
# beside it.
set(zip "${CPACK_PACKAGE_FILES}")
set(name "${CPACK_PACKAGE_FILE_NAME}")

# ---- The same bytes from every packer

# Before CMake 4.4 the entries carry the packer's uid and gid and come in the order the
# file system lists them. Debian's strip-nondeterminism sorts them, zeroes the ids and
# dates each one from SOURCE_DATE_EPOCH, as CPack does.
set(normalized OFF)
if(CMAKE_VERSION VERSION_LESS 4.4)
  find_program(normalizer strip-nondeterminism)
  if(normalizer)
    set(normalized ON)
    execute_process(COMMAND "${normalizer}" -t zip -T "$ENV{SOURCE_DATE_EPOCH}" "${zip}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip-nondeterminism failed on ${zip}")
    endif()
  else()
    message(WARNING "No strip-nondeterminism: this zip's bytes depend on who packed it and "
                    "on the file system. The release is packed with it (Debian: "
                    "strip-nondeterminism) or with CMake 4.4 or newer.")
  endif()
endif()

# ---- What the zip holds: the tested meniu.exe, and README.txt with CR LF line ends

set(config "${CPACK_BUILD_CONFIG}")
if(NOT config)
  set(config "${CPACK_MENIU_DEFAULT_CONFIG}")
endif()
file(READ "${CPACK_MENIU_BINARY_DIR}/meniu-exe-${config}.txt" tested)
set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/check")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${unpacked}"
                RESULT_VARIABLE failed)
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT entries)
set(faults "")
if(failed OR NOT entries STREQUAL "${name}/README.txt;${name}/meniu.exe")
  string(APPEND faults "\n  it holds ${entries}, not ${name}/README.txt and ${name}/meniu.exe")
else()
  file(SHA256 "${unpacked}/${name}/meniu.exe" exe_sha256)
  file(SHA256 "${tested}" tested_sha256)
  if(NOT exe_sha256 STREQUAL tested_sha256)
    string(APPEND faults "\n  its meniu.exe is not ${tested}, the one the tests ran")
  endif()
  # As hex, a byte to a word: file(READ) as text would drop the CRs.
  file(READ "${unpacked}/${name}/README.txt" readme HEX)
  string(REGEX REPLACE "(..)" "\\1 " readme "${readme}")
  string(REPLACE "0d 0a " "" bare "${readme}")
  if(bare MATCHES "(^| )0[ad] " OR NOT readme MATCHES "0d 0a $")
    string(APPEND faults "\n  a line of its README.txt does not end in one CR LF")
  endif()
  # Notepad shows it as it is in any code page, and in a window 80 columns wide.
  if(readme MATCHES "(^| )[89a-f][0-9a-f] ")
    string(APPEND faults "\n  its README.txt holds a byte that is not ASCII")
  endif()
  string(REPLACE "0d 0a " ";" lines "${readme}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(LENGTH "${line}" length)
    if(length GREATER 240) # three characters a byte
      string(APPEND faults "\n  line ${number} of its README.txt is wider than 80 columns")
    endif()
  endforeach()
endif()
if(faults)
  file(REMOVE "${zip}") # so that it is not copied out as if it were sound
  message(FATAL_ERROR "${name}.zip:${faults}")
endif()

# ---- The build record, as Debian's .buildinfo: what a rebuild needs to give the same bytes

# The commit, and " with uncommitted changes" after it when the tree differs. No field is
# ever empty: where the commit or the tree's state cannot be read, the record says why. A checkout of another user's is one such case; git refuses it for good reason.
set(source "${CPACK_MENIU_SOURCE_DIR}")
find_program(git git)
if(NOT EXISTS "${source}/.git")
  set(commit "none: built from the source package")
elseif(NOT git)
  set(commit "unknown: the sources are a git checkout, but git is not installed")
else()
  execute_process(COMMAND "${git}" -C "${source}" rev-parse HEAD OUTPUT_VARIABLE commit
                  RESULT_VARIABLE failed ERROR_VARIABLE why OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT commit MATCHES "^[0-9a-f]+$")
    message(WARNING "The build record names no commit: git cannot read the checkout. ${why}")
    set(commit "unknown: git cannot read the checkout (it refuses one of another user's)")
  else()
    execute_process(COMMAND "${git}" -C "${source}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      string(APPEND commit ", the tree's state unknown: git status failed")
    elseif(changes)
      string(APPEND commit " with uncommitted changes")
    endif()
  endif()
endif()
get_filename_component(compiler "${CPACK_MENIU_COMPILER}" NAME)
# The tools that shaped the bytes, as they ran, each named by the Debian package that owns
# the file that was used: the compiler driver, its compiler proper, assembler and linker,
# the resource compiler, the runtime's objects and libraries and the headers the sources
# include; the cpack that packed the zip, with its zip and deflate libraries; the
# normalizer, when it ran. A record naming a package that was not used, or none, would
# send a rebuilder after other bytes.
set(programs "${CPACK_MENIU_COMPILER}" "${CPACK_MENIU_RC_COMPILER}")
foreach(program IN ITEMS cc1plus as ld)
  execute_process(COMMAND "${CPACK_MENIU_COMPILER}" -print-prog-name=${program}
                  OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  list(APPEND programs "${file}")
endforeach()
set(used "${CMAKE_CPACK_COMMAND}")
foreach(program IN LISTS programs)
  if(NOT IS_ABSOLUTE "${program}") # one taken from the PATH
    find_program(path_of_${program} "${program}")
    set(program "${path_of_${program}}")
  endif()
  list(APPEND used "${program}")
endforeach()
foreach(library IN ITEMS crt2.o libstdc++.a libgcc.a libgcc_eh.a libmingwex.a libmsvcrt.a
                        libkernel32.a libadvapi32.a)
  execute_process(COMMAND "${CPACK_MENIU_COMPILER}" -print-file-name=${library}
                  OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  list(APPEND used "${file}")
endforeach()
set(includes "${CPACK_TOPLEVEL_DIRECTORY}/includes.cpp")
file(WRITE "${includes}" "#include <windows.h>\n#include <ntsecapi.h>\n#include <io.h>\n"
                         "#include <fcntl.h>\n#include <cstdio>\n#include <iostream>\n")
execute_process(COMMAND "${CPACK_MENIU_COMPILER}" -M "${includes}" OUTPUT_VARIABLE headers
                ERROR_QUIET)
string(REGEX REPLACE "[\\]\n|\n" " " headers "${headers}")
string(REGEX MATCHALL "/[^ ]+[.a-z]" headers "${headers}")
list(REMOVE_ITEM headers "${includes}")
list(APPEND used ${headers})
find_program(ldd ldd)
if(ldd)
  execute_process(COMMAND "${ldd}" "${CMAKE_CPACK_COMMAND}" OUTPUT_VARIABLE libraries ERROR_QUIET)
  string(REGEX MATCHALL "=> /[^ ]*/lib(archive|z)[.]so[^ ]*" libraries "${libraries}")
  string(REPLACE "=> " "" libraries "${libraries}")
  list(APPEND used ${libraries})
endif()
if(normalized)
  execute_process(COMMAND perl -MArchive::Zip -MFile::StripNondeterminism -e
                          "print join(';', @INC{'Archive/Zip.pm', 'File/StripNondeterminism.pm'})"
                  OUTPUT_VARIABLE modules ERROR_QUIET)
  list(APPEND used "${normalizer}" ${modules})
endif()
# Each file as named and as it resolves: dpkg knows the name a package ships, which a
# symbolic link may hide.
set(files "")
foreach(file IN LISTS used)
  get_filename_component(real "${file}" REALPATH)
  list(APPEND files "${file}" "${real}")
endforeach()
list(REMOVE_DUPLICATES files)
find_program(dpkg_query dpkg-query)
set(tools "")
if(dpkg_query)
  execute_process(COMMAND dpkg -S ${files} OUTPUT_VARIABLE owned ERROR_QUIET)
  string(REPLACE "\n" ";" owned "${owned}")
  set(packages "")
  set(found "")
  foreach(line IN LISTS owned)
    if(line MATCHES "^([^ ]+(, [^ ]+)*): (/.*)$")
      string(REPLACE ", " ";" owners "${CMAKE_MATCH_1}")
      list(APPEND packages ${owners})
      list(APPEND found "${CMAKE_MATCH_3}")
    endif()
  endforeach()
  set(unowned "")
  foreach(file IN LISTS used)
    get_filename_component(real "${file}" REALPATH)
    if(NOT file IN_LIST found AND NOT real IN_LIST found)
      list(APPEND unowned "${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(SORT packages)
  if(packages)
    execute_process(COMMAND "${dpkg_query}" -W "-f= \${Package} (= \${Version}),\n" ${packages}
                    OUTPUT_VARIABLE tools ERROR_QUIET)
  endif()
  # What no package owns is named so, with the version of the tool it belongs to where
  # that is known; verify-release refuses the record, as no rebuilder could install it
  # from Debian.
  foreach(file IN LISTS unowned)
    set(tool "")
    if(file STREQUAL CMAKE_CPACK_COMMAND)
      set(tool ", of CMake ${CMAKE_VERSION}")
    elseif(file STREQUAL CPACK_MENIU_COMPILER)
      set(tool ", ${CPACK_MENIU_COMPILER_VERSION}")
    endif()
    get_filename_component(file "${file}" NAME) # not where it lies on the packer's machine
    string(APPEND tools " unknown: no Debian package owns the ${file} that ran${tool},\n")
  endforeach()
  string(REGEX REPLACE ",\n$" "" tools "${tools}")
else()
  set(tools " ${CPACK_MENIU_COMPILER_VERSION}, CMake ${CMAKE_VERSION}: no Debian packages")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
file(SHA256 "${zip}" zip_sha256)
file(SIZE "${zip}" zip_size)
file(SIZE "${tested}" exe_size)
file(SHA256 "${unpacked}/${name}/README.txt" readme_sha256)
file(SIZE "${unpacked}/${name}/README.txt" readme_size)
set(record "${CPACK_OUTPUT_FILE_PREFIX}")
if(NOT record)
  set(record "${CPACK_PACKAGE_DIRECTORY}")
endif()
# One release in the folder: what packing left there of another version goes.
file(GLOB others "${record}/${CPACK_PACKAGE_NAME}-*-win32.zip"
     "${record}/${CPACK_PACKAGE_NAME}-*-win32.zip.sha256"
     "${record}/${CPACK_PACKAGE_NAME}-*-win32.buildinfo")
string(REPLACE "." "[.]" this "${name}")
list(FILTER others EXCLUDE REGEX "/${this}[.](zip|zip[.]sha256|buildinfo)$")
if(others)
  file(REMOVE ${others})
endif()
file(CONFIGURE OUTPUT "${record}/${name}.buildinfo" NEWLINE_STYLE UNIX @ONLY CONTENT
[[Format: 1.0
Source: @CPACK_PACKAGE_NAME@
Version: @CPACK_PACKAGE_VERSION@
Commit: @commit@
Source-Date-Epoch: @epoch@
Compiler: @compiler@
Build-Tools:
@tools@
Checksums-Sha256:
 @zip_sha256@ @zip_size@ @name@.zip
 @exe_sha256@ @exe_size@ @name@/meniu.exe
 @readme_sha256@ @readme_size@ @name@/README.txt
]])
message(STATUS "- build record: ${record}/${name}.buildinfo generated.")

include(${CMAKE_CURRENT_LIST_DIR}/package-manifests.cmake)
