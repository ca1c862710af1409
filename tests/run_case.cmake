# Runs the program once and checks its exit status and, byte for byte, what it wrote.
#
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DNAME=... -DSTATUS=N
#         (-DSTDIN=text | -DSTDIN_FILE=path | -DSTDIN_CLOSED=ON)
#         (-DSTDOUT=text | -DSTDOUT_FILE=path)
#         [-DSTDERR=text] [-DCRLF=ON] -P run_case.cmake
#
# Texts take the escapes \n \t \v \f \r \\ \xHH; in the expected output {first} and
# {next} stand for the two prompts. STDOUT_FILE sends the output there unchecked.
# CRLF expects every line feed written as CR LF, as text-mode streams on Windows do.
cmake_minimum_required(VERSION 3.20)

set(first_prompt "introduceti o optiune a/b/c sau x pentru iesire :")
set(next_prompt "introduceti o optiune:")

# Writes the text to the file with its escapes turned into the bytes they stand for,
# and with CR LF for each line feed when `crlf` is true. The file is written here, not
# handed back: a NUL byte would not survive leaving the function.
function(write_bytes text file crlf)
  # string(ASCII) refuses code 0; JSON can still spell it.
  string(JSON nul GET [=[["\u0000"]]=] 0)
  string(ASCII 11 vt)
  string(ASCII 12 ff)
  set(bytes "")
  string(FIND "${text}" "\\" at)
  while(NOT at EQUAL -1)
    string(SUBSTRING "${text}" 0 ${at} head)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${text}" ${at} 1 kind)
    math(EXPR at "${at} + 1")
    if(kind STREQUAL "x")
      string(SUBSTRING "${text}" ${at} 2 hex)
      math(EXPR at "${at} + 2")
      math(EXPR code "0x${hex}")
      if(code EQUAL 0)
        set(byte "${nul}")
      else()
        string(ASCII ${code} byte)
      endif()
    elseif(kind STREQUAL "n")
      set(byte "\n")
    elseif(kind STREQUAL "t")
      set(byte "\t")
    elseif(kind STREQUAL "v")
      set(byte "${vt}")
    elseif(kind STREQUAL "f")
      set(byte "${ff}")
    elseif(kind STREQUAL "r")
      set(byte "\r")
    elseif(kind STREQUAL "\\")
      set(byte "\\")
    else()
      message(FATAL_ERROR "unknown escape \\${kind} in: ${text}")
    endif()
    string(APPEND bytes "${head}${byte}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "\\" at)
  endwhile()
  string(APPEND bytes "${text}")
  if(crlf)
    string(REPLACE "\n" "\r\n" bytes "${bytes}")
  endif()
  file(WRITE "${file}" "${bytes}")
endfunction()

# The file's bytes in the escaped form, for messages.
function(describe file out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  set(text "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 pair)
    math(EXPR code "0x${pair}")
    if(code EQUAL 10)
      string(APPEND text "\\n")
    elseif(code EQUAL 13)
      string(APPEND text "\\r")
    elseif(code EQUAL 92)
      string(APPEND text "\\\\")
    elseif(code GREATER_EQUAL 32 AND code LESS 127)
      string(ASCII ${code} char)
      string(APPEND text "${char}")
    else()
      string(APPEND text "\\x${pair}")
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Writes what the program must have written to expected_file.
function(expect text expected_file)
  string(REPLACE "{first}" "${first_prompt}" text "${text}")
  string(REPLACE "{next}" "${next_prompt}" text "${text}")
  write_bytes("${text}" "${expected_file}" "${CRLF}")
endfunction()

set(base "${CMAKE_CURRENT_BINARY_DIR}/${NAME}")
file(REMOVE "${base}.out.expected")
set(command ${EMULATOR} "${PROGRAM}")
if(STDIN_CLOSED)
  # execute_process cannot start a program without standard input; a shell can.
  set(command sh -c [[exec "$@" <&-]] sh ${command})
  set(input "")
else()
  if(NOT DEFINED STDIN_FILE)
    set(STDIN_FILE "${base}.in")
    write_bytes("${STDIN}" "${STDIN_FILE}" OFF)
  endif()
  set(input INPUT_FILE "${STDIN_FILE}")
endif()
if(NOT DEFINED STDOUT_FILE)
  set(STDOUT_FILE "${base}.out")
  expect("${STDOUT}" "${base}.out.expected")
endif()
expect("${STDERR}" "${base}.err.expected")

execute_process(
  COMMAND ${command}
  ${input}
  OUTPUT_FILE "${STDOUT_FILE}"
  ERROR_FILE "${base}.err"
  RESULT_VARIABLE status
  TIMEOUT 30)

set(faults "")
if(NOT status STREQUAL STATUS)
  string(APPEND faults "\nexit status: expected ${STATUS}, got ${status}")
endif()
foreach(stream IN ITEMS out err)
  if(EXISTS "${base}.${stream}.expected")
    file(READ "${base}.${stream}.expected" want HEX)
    file(READ "${base}.${stream}" got HEX)
    if(NOT got STREQUAL want)
      describe("${base}.${stream}.expected" want)
      describe("${base}.${stream}" got)
      string(APPEND faults "\nstd${stream}:\n  expected ${want}\n  got      ${got}")
    endif()
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
