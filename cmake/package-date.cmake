# Read by cpack before it packs: the date of its entries, and the version it packs.
# Every entry of a package takes its date from SOURCE_DATE_EPOCH, so that the same commit
# packs to the same bytes: one set in the environment wins, else the last commit's time
# when the sources are a git checkout,
# else the time of CMakeLists.txt, which in an unpacked source package is that commit's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  if(EXISTS "${CPACK_MENIU_SOURCE_DIR}/.git")
    execute_process(
      COMMAND git -C "${CPACK_MENIU_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_VARIABLE why
      RESULT_VARIABLE failed)
    # Another date would give another zip without a word: stop instead. A checkout that
    # belongs to another user is one such case; git refuses it for good reason, and the
    # command named here trusts that one checkout for that one command.
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
      set(dir "${CPACK_MENIU_SOURCE_DIR}")
      message(FATAL_ERROR "cannot read the last commit's time from git: ${failed} ${why}"
                          "Set SOURCE_DATE_EPOCH to it and pack again:\n"
                          "  export SOURCE_DATE_EPOCH=$(git -c safe.directory='${dir}' "
                          "-C '${dir}' log -1 --format=%ct)")
    endif()
  else()
    file(TIMESTAMP "${CPACK_MENIU_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
# A zip stores its dates in local time: the packer's time zone would be in the bytes.
set(ENV{TZ} UTC0)

# A build folder configured before the version changed still says the old one. The source
# package is named from the version it holds; a zip would hold a program built with the
# old one, so cpack stops until it is built again.
file(STRINGS "${CPACK_MENIU_SOURCE_DIR}/CMakeLists.txt" held REGEX "^  VERSION [0-9.]+$")
string(REGEX REPLACE "^  VERSION " "" held "${held}")
if(held AND NOT held VERSION_EQUAL CPACK_PACKAGE_VERSION)
  if(DEFINED CPACK_INSTALLED_DIRECTORIES)
    string(REPLACE "-${CPACK_PACKAGE_VERSION}-" "-${held}-" CPACK_PACKAGE_FILE_NAME
                   "${CPACK_PACKAGE_FILE_NAME}")
  else()
    message(FATAL_ERROR "CMakeLists.txt says version ${held}, this build folder was configured "
                        "for ${CPACK_PACKAGE_VERSION}: build it again, then pack")
  endif()
endif()
