# What `cmake --install` puts where, and what cpack makes of it: on Windows the release,
# meniu-<version>-win32.zip with meniu.exe and README.txt, and the release page's notes
# beside it; from any build, the sources.

# ---- Install rules

# The two-column table of README.md that starts with `header`, as plain text: its header
# and rows, the first column padded to its widest cell, the second wrapped beside it within
# 78 columns. tests/documents.cpp reads the result back out of README.txt.
function(readme_table out readme header)
  string(FIND "${readme}" "${header}\n|---|---|\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md: no table that starts ${header}")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rows)
  string(REGEX MATCH "^([|][^\n]*\n)+" rows "${rows}")
  string(REPLACE "`" "" rows "${rows}")
  string(REGEX REPLACE "\n$" "" rows "${rows}")
  string(REPLACE "\n" ";" rows "${rows}")
  list(REMOVE_AT rows 1)
  set(width 0)
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^[|] *([^|]*[^| ]) *[|]" row "${row}")
    string(LENGTH "${CMAKE_MATCH_1}" length)
    if(length GREATER width)
      set(width ${length})
    endif()
  endforeach()
  string(REPEAT " " ${width} blanks)
  set(text "")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^[|] *([^|]*[^| ]) *[|] *([^|]*[^| ]) *[|]$" row "${row}")
    string(SUBSTRING "${CMAKE_MATCH_1}${blanks}" 0 ${width} key)
    set(line "  ${key}  ")
    string(REPLACE " " ";" words "${CMAKE_MATCH_2}")
    foreach(word IN LISTS words)
      string(LENGTH "${line} ${word}" length)
      if(length GREATER 78)
        string(APPEND text "${line}\n")
        set(line "  ${blanks}  ")
      endif()
      string(APPEND line " ${word}")
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(WIN32)
  install(TARGETS meniu RUNTIME DESTINATION .)
  # The text for whoever unzipped the program, in Notepad: plain text, CR LF, in Romanian
  # and in English, the English tables of options and exit statuses from README.md, so
  # that each is written once for each language. The tests check both parts' tables
  # against the program's texts.
  set(template ${CMAKE_CURRENT_LIST_DIR}/README.txt.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md ${template})
  file(READ README.md readme)
  readme_table(readme_options "${readme}" "| option | answer |")
  readme_table(readme_statuses "${readme}" "| status | when |")
  # file(CONFIGURE) ends each line of its content as NEWLINE_STYLE says, in binary mode:
  # one CR LF a line on every host. It splits the lines before it fills in variables, so
  # the tables are filled in first.
  file(READ ${template} text)
  string(CONFIGURE "${text}" text @ONLY)
  file(CONFIGURE OUTPUT README.txt CONTENT "${text}" NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  # What the release page says, in both languages, before anyone unzips: not in the zip.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/release-notes.md.in release-notes.md @ONLY)
else()
  include(GNUInstallDirs)
  install(TARGETS meniu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# ---- Packages

set(CPACK_PACKAGE_VENDOR "meniu")
set(CPACK_GENERATOR ZIP)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The entries' dates come from SOURCE_DATE_EPOCH, set when cpack starts.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-date.cmake)
set(CPACK_MENIU_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Where CPack lets a project say so (CMake 4.3), the entries' owner is root; from CMake 4.4
# on, CPack packs them in name order. Before, package-finish.cmake does both.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
if(WIN32)
  # After the zip is packed and before its checksum is taken: the same bytes from every
  # packer, a check of what it holds, and the build record beside it.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-finish.cmake)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/meniu-exe-$<CONFIG>.txt
       CONTENT "$<TARGET_FILE:meniu>")
  set(CPACK_MENIU_BINARY_DIR ${PROJECT_BINARY_DIR})
  # What cpack installs when -C does not say: the build type, or Release, as cmake_install.cmake.
  set(CPACK_MENIU_DEFAULT_CONFIG "${CMAKE_BUILD_TYPE}")
  if(NOT CPACK_MENIU_DEFAULT_CONFIG)
    set(CPACK_MENIU_DEFAULT_CONFIG Release)
  endif()
  get_filename_component(CPACK_MENIU_COMPILER "${CMAKE_CXX_COMPILER}" REALPATH)
  set(CPACK_MENIU_RC_COMPILER "${CMAKE_RC_COMPILER}")
  set(CPACK_MENIU_COMPILER_VERSION "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
  # For the package managers' manifests (package-manifests.cmake). The repository has no
  # licence file: until its owner chooses one, the value winget documents for that case.
  set(CPACK_MENIU_LICENSE "Proprietary")
  set(CPACK_MENIU_DESCRIPTION "${PROJECT_DESCRIPTION}")
  set(CPACK_MENIU_DESCRIPTION_RO "${meniu_description_ro}")
endif()
# The source package is the tree without its git data and without the build folders that
# the presets, or anyone, put inside it.
set(CPACK_SOURCE_GENERATOR TGZ)
string(REGEX REPLACE "([][+.*?^$()|\\])" "\\\\\\1" source_dir_regex "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*?^$()|\\])" "\\\\\\1" binary_dir_regex "${PROJECT_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${source_dir_regex}/(\\.git|build[^/]*)/" "^${binary_dir_regex}/"
                              "\\.swp$")
include(CPack)
