# SPDX-License-Identifier: MIT
# Reads every include of the sources in DIR (or the files SOURCES, comma-separated) and
# fails, naming each, where one reaches out of the layers ALLOWED (comma-separated, such
# as "sim,study"): a quoted
# include must name a header of one of them as "LAYER/NAME.h" (or, with LOCAL set, a
# header of the source's own folder, "NAME.h"), and an include in angle brackets must not
# name a folder of the project. A quoted include is searched in the including file's own
# folder first, so "../app/run.h" would compile in sim/ even though the include path
# holds sim/ alone: this catches it.
#   cmake -DDIR=... -DALLOWED=... [-DLOCAL=ON] -P this file
#   cmake -DSOURCES=a.cpp,b.cpp -DALLOWED=... [-DLOCAL=ON] -P this file
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" SOURCES "${SOURCES}")
if(DIR)
  file(GLOB sources ${DIR}/*.h ${DIR}/*.cpp)
else()
  set(sources ${SOURCES})
  set(DIR "the sources given")
endif()
if(NOT sources)
  message(FATAL_ERROR "no sources in ${DIR}")
endif()
if(NOT ALLOWED)
  message(FATAL_ERROR "no ALLOWED layers given")
endif()
list(JOIN ALLOWED "|" layers)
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
      if(LOCAL AND header MATCHES "^[A-Za-z0-9_]+\\.h$")
        continue()
      endif()
      if(NOT header MATCHES "^(${layers})/[A-Za-z0-9_]+\\.h$")
        string(APPEND found "\n  ${name}:${number} includes \"${header}\"")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "(^|/)(app|sim|study|tests|bench|\\.\\.)/")
        string(APPEND found "\n  ${name}:${number} includes <${header}>")
      endif()
    endif()
  endforeach()
endforeach()
string(REPLACE ";" " and " allowed_words "${ALLOWED}")
if(found)
  message(FATAL_ERROR "includes that reach out of ${allowed_words}:${found}")
endif()
list(LENGTH sources count)
message(STATUS "the ${count} sources of ${DIR} include only ${allowed_words} and the standard library")
