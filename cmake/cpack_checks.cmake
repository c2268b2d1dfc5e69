# SPDX-License-Identifier: MIT
# Read by cpack before it packages (CPACK_PROJECT_CONFIG_FILE). A Debian package needs
# file and dpkg-shlibdeps (Debian packages file and dpkg-dev) to compute its library
# dependencies; without them cpack would stop on a cryptic error or write a package
# that depends on nothing, so it stops here and says what to install.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(BALLDROP_FILE_PROGRAM file)
  find_program(BALLDROP_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
  set(missing "")
  if(NOT BALLDROP_FILE_PROGRAM)
    string(APPEND missing " file (Debian package file)")
  endif()
  if(NOT BALLDROP_SHLIBDEPS_PROGRAM)
    string(APPEND missing " dpkg-shlibdeps (Debian package dpkg-dev)")
  endif()
  if(missing)
    message(FATAL_ERROR "balldrop's Debian package needs, to compute its library "
                        "dependencies:${missing}. Install them, then run cpack again.")
  endif()
endif()
