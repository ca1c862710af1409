# What the program writes, spelled once at the top of tests/cases.txt, for the tests and for
# the zip's README.txt: for each row `{name} = text`, answer_<name> (the text in the escapes
# of cases.txt, which are C's too, with the {names} above it filled in), where_<name> (the
# row that spells it) and marked_<name> (the text with origin marks, for run_case.cmake);
# `answers`, their names; from the row `options = letters`, `options` and `options_where`.

# The text of a file as a list of its lines. A bracket or a semicolon would move the
# boundaries between list items; each becomes an escape that the runner turns back into its byte.
function(read_lines out file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(REPLACE "[" "\\x5B" text "${text}")
  string(REPLACE "]" "\\x5D" text "${text}")
  string(REPLACE ";" "\\x3B" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text with each {name} replaced by that text. With an origin, each replacement is
# marked with where it is spelled, and `origin` resumes after it, so that a failing case
# names the line to edit.
function(expand_answers out text origin)
  foreach(name IN LISTS answers)
    if(origin)
      string(REPLACE "{${name}}" "${marked_${name}}\\<${origin}>" text "${text}")
    else()
      string(REPLACE "{${name}}" "${answer_${name}}" text "${text}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_lines(rows ${PROJECT_SOURCE_DIR}/tests/cases.txt)
set(answers "")
set(line 0)
foreach(row IN LISTS rows)
  math(EXPR line "${line} + 1")
  set(where "tests/cases.txt:${line}")
  if(row MATCHES "^{([a-z0-9_]+)}[ ]*=[ ]*([^|]*[^| ])?[ ]*$")
    set(name ${CMAKE_MATCH_1})
    set(text "${CMAKE_MATCH_2}")
    expand_answers(answer_${name} "${text}" "")
    if(answer_${name} MATCHES "{[a-z0-9_]*}")
      message(FATAL_ERROR "${where}: ${CMAKE_MATCH_0} is none of the texts above: ${row}")
    endif()
    set(where_${name} "${where}: {${name}}")
    expand_answers(marked "${text}" "${where_${name}}")
    set(marked_${name} "\\<${where_${name}}>${marked}")
    list(APPEND answers ${name})
  elseif(row MATCHES "^options[ ]*=[ ]*([^| ]+)[ ]*$")
    set(options "${CMAKE_MATCH_1}")
    set(options_where ${where})
  endif()
endforeach()
if(NOT options)
  message(FATAL_ERROR "tests/cases.txt: no row `options = letters`")
endif()
