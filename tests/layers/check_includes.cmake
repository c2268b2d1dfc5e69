# SPDX-License-Identifier: MIT
# Reads every include of the sources in DIR and fails, naming each, where one reaches out
# of sim/: a quoted include must name a header of sim/ as "sim/NAME.h", and an include
# in angle brackets must not name a folder of the project. A quoted include is searched
# in the including file's own folder first, so "../app/run.h" would compile in sim/ even
# though the include path holds sim/ alone: this catches it.
#   cmake -DDIR=... -P this file
file(GLOB sources ${DIR}/*.h ${DIR}/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no sources in ${DIR}")
endif()
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines)
  get_filename_component(name ${source} NAME)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Each match is copied at once: the next MATCHES overwrites CMAKE_MATCH_1.
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "^sim/[A-Za-z0-9_]+\\.h$")
        string(APPEND found "\n  ${name}:${number} includes \"${header}\"")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "(^|/)(app|sim|tests|bench|\\.\\.)/")
        string(APPEND found "\n  ${name}:${number} includes <${header}>")
      endif()
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that reach out of sim/:${found}")
endif()
list(LENGTH sources count)
message(STATUS "the ${count} sources of ${DIR} include only sim/ and the standard library")
