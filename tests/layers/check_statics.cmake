# SPDX-License-Identifier: MIT
# Reads the sources (*.h and *.cpp) of the folders DIRS (comma-separated) and fails,
# naming each, where a line declares a static variable that is not constant: a mutable
# static is state that two calls share, and that two threads would change at once.
#   cmake -DDIRS=sim,study -P this file
# The rules, by line, after comments, string and character literals are blanked:
# - a line counts where it holds the keyword static (static_assert and static_cast are
#   other words);
# - each static begins a declaration, whose head is what follows it on its line up to the
#   first "=", "{", ";" or "[" (or the next static). Where a "(" comes first, it declares a
#   function and is let pass, so a static variable initialised in parentheses,
#   static T x(args), is taken for one: initialise a static with "=" or braces;
# - a head with constexpr declares a constant; one with const too, unless a "*" follows
#   its last const: static const char* p is a variable pointer to constant characters,
#   static const char* const p a constant;
# - anything else is a mutable static, constinit and thread_local ones included.
# A raw string literal over several lines is read as code.
cmake_policy(SET CMP0007 NEW)  # a list keeps its empty items: the blank lines
string(REPLACE "," ";" DIRS "${DIRS}")
if(NOT DIRS)
  message(FATAL_ERROR "no DIRS given")
endif()
set(sources "")
foreach(dir IN LISTS DIRS)
  file(GLOB found ${dir}/*.h ${dir}/*.cpp)
  if(NOT found)
    message(FATAL_ERROR "no sources in ${dir}")
  endif()
  list(APPEND sources ${found})
endforeach()

set(word_start "(^|[^A-Za-z0-9_])")
set(word_end "([^A-Za-z0-9_]|$)")
set(found "")
set(count 0)
foreach(source IN LISTS sources)
  # Lines as list items: the characters that a CMake list reads as separators or groups
  # (";", "[", "]", and "\" before them) become placeholders first.
  file(READ ${source} text)
  string(REPLACE "\\\\" "@BB@" text "${text}")
  string(REPLACE "\\\"" "@Q@" text "${text}")
  string(REPLACE "\\'" "@A@" text "${text}")
  string(REPLACE "\\" "@B@" text "${text}")
  string(REPLACE ";" "@S@" text "${text}")
  string(REPLACE "[" "@L@" text "${text}")
  string(REPLACE "]" "@R@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  get_filename_component(name ${source} NAME)
  set(number 0)
  set(in_comment OFF)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # The code of the line: block comments (which may run over lines), string and
    # character literals, and line comments removed, in that order of the text.
    # A digit separator, 1'000, is no quote (twice, for 1'0'0).
    string(REGEX REPLACE "([0-9A-Fa-f])'([0-9A-Fa-f])" "\\1\\2" rest "${line}")
    string(REGEX REPLACE "([0-9A-Fa-f])'([0-9A-Fa-f])" "\\1\\2" rest "${rest}")
    set(code "")
    while(NOT rest STREQUAL "")
      if(in_comment)
        string(FIND "${rest}" "*/" end)
        if(end EQUAL -1)
          set(rest "")
        else()
          math(EXPR end "${end} + 2")
          string(SUBSTRING "${rest}" ${end} -1 rest)
          set(in_comment OFF)
        endif()
      elseif(rest MATCHES "^(\"[^\"]*\"|'[^']*'|//.*|/\\*)(.*)$")
        set(token "${CMAKE_MATCH_1}")
        set(rest "${CMAKE_MATCH_2}")
        if(token STREQUAL "/*")
          set(in_comment ON)
        elseif(NOT token MATCHES "^//")
          string(APPEND code " ")
        endif()
        if(token MATCHES "^//")
          set(rest "")
        endif()
      elseif(rest MATCHES "^([^\"'/]+|/)(.*)$")
        string(APPEND code "${CMAKE_MATCH_1}")
        set(rest "${CMAKE_MATCH_2}")
      else()
        # An unclosed quote: the rest of the line is a literal.
        set(rest "")
      endif()
    endwhile()
    if(NOT code MATCHES "${word_start}static${word_end}")
      continue()
    endif()
    # Each static of the line, with what follows it up to the next.
    string(REGEX REPLACE "${word_start}static${word_end}" "\\1@STATIC@\\2" marked "${code}")
    string(REPLACE "@STATIC@" ";" parts "${marked}")
    list(POP_FRONT parts)
    set(mutable 0)
    foreach(after IN LISTS parts)
      string(REGEX REPLACE "(=|{|@S@|@L@).*$" "" head "${after}")
      if(head MATCHES "\\(" OR head MATCHES "${word_start}constexpr${word_end}")
        continue()
      endif()
      if(head MATCHES "${word_start}const${word_end}")
        string(REGEX REPLACE "^.*${word_start}const${word_end}" "\\2" declarator "${head}")
        if(NOT declarator MATCHES "\\*")
          continue()
        endif()
      endif()
      math(EXPR mutable "${mutable} + 1")
    endforeach()
    if(mutable EQUAL 0)
      continue()
    endif()
    math(EXPR count "${count} + ${mutable}")
    string(STRIP "${line}" shown)
    string(REPLACE "@S@" ";" shown "${shown}")
    string(REPLACE "@L@" "[" shown "${shown}")
    string(REPLACE "@R@" "]" shown "${shown}")
    string(REPLACE "@B@" "\\" shown "${shown}")
    string(REPLACE "@A@" "\\'" shown "${shown}")
    string(REPLACE "@Q@" "\\\"" shown "${shown}")
    string(REPLACE "@BB@" "\\\\" shown "${shown}")
    string(APPEND found "\n  ${name}:${number}: ${shown}")
  endforeach()
endforeach()
list(JOIN DIRS ", " dir_words)
if(found)
  message(FATAL_ERROR "static variables that are not constant (${count}):${found}")
endif()
list(LENGTH sources total)
message(STATUS "the ${total} sources of ${dir_words} declare no static variable that is not constant")
