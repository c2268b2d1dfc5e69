# SPDX-License-Identifier: MIT
# A Debian package of what cmake --install installs, under /usr: cpack -G DEB in the
# build folder writes balldrop_VERSION_ARCH.deb, its library dependencies computed by
# dpkg-shlibdeps from the programs themselves, the programs stripped.
# BALLDROP_PACKAGE_CONTACT, the maintainer, is set in CMakeLists.txt (the changelog has it
# too): a packager gives their own with -DBALLDROP_PACKAGE_CONTACT="name <address>".
set(CPACK_PACKAGE_NAME balldrop)
set(CPACK_PACKAGE_VENDOR "balldrop maintainers")
set(CPACK_PACKAGE_CONTACT "${BALLDROP_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BALLDROP_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description in lines of Debian's width.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "balldrop integrates the fall of a solid ball from 10 000 m with quadratic\n"
  "air drag by the leapfrog scheme, side by side with a drag-free twin and\n"
  "closed-form references, and writes every step to trace.csv, the same bytes\n"
  "on every machine. balldrop-convergence halves its time step and measures\n"
  "the order of its errors; balldrop-schemes puts explicit Euler,\n"
  "kick-drift-kick and RK4 beside it, with the bounce mirrored or located,\n"
  "against the exact trajectory. For those who study and teach numerical\n"
  "integration.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS gnuplot-nox)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# balldrop_1.0.0_amd64.deb: Debian's own naming, with the build's architecture.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
include(CPack)
