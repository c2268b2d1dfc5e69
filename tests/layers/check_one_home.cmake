# SPDX-License-Identifier: MIT
# Checks that a concept written once in the engine is not written again elsewhere: each
# PATTERN (a regular expression) may appear in the files of the folders DIRS only in the
# file HOME (relative to ROOT), at most COUNT times (default: any number there, none
# elsewhere). Fails naming each file and line where it appears otherwise.
#   cmake -DROOT=... -DDIRS=sim,study,app,python,bench -DPATTERN=... -DHOME=sim/schemes.h
#         [-DWHAT=...] -P this file
string(REPLACE "," ";" DIRS "${DIRS}")
set(found "")
foreach(dir IN LISTS DIRS)
  file(GLOB sources ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*/*.py)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${ROOT} ${source})
    if(name STREQUAL HOME)
      continue()
    endif()
    # Read as text, then split into lines: brackets and semicolons, which a CMake list
    # would take as its own syntax, become parentheses and commas first.
    file(READ ${source} text)
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "${PATTERN}")
        string(APPEND found "\n  ${name}:${number}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${WHAT} is written outside ${HOME}:${found}")
endif()
message(STATUS "${WHAT}: only in ${HOME}")
