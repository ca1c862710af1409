# Read by cpack before it packs. Every entry of a package takes its date from
# SOURCE_DATE_EPOCH, so that the same commit packs to the same bytes: one set in the
# environment wins, else the last commit's time when the sources are a git checkout.
# Without either, the entries keep the files' own times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_MENIU_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE failed)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
# A zip stores its dates in local time: the packer's time zone would be in the bytes.
set(ENV{TZ} UTC0)
