# SPDX-License-Identifier: MIT
# The Debian packages of what cmake --install installs, under /usr: cpack -G DEB in the
# build folder writes balldrop_VERSION_ARCH.deb (the programs, their pages and documents)
# and, where the Python module is built, python3-balldrop_VERSION_ARCH.deb, their library
# dependencies computed by dpkg-shlibdeps from the binaries themselves, stripped.
# BALLDROP_PACKAGE_CONTACT, the maintainer, is set in CMakeLists.txt (the changelog has it
# too): a packager gives their own with -DBALLDROP_PACKAGE_CONTACT="name <address>".
set(CPACK_PACKAGE_NAME balldrop)
set(CPACK_PACKAGE_VENDOR "balldrop maintainers")
set(CPACK_PACKAGE_CONTACT "${BALLDROP_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BALLDROP_PACKAGE_CONTACT}")
# Each package's description is its own, its first line the synopsis. CPack puts
# CPACK_PACKAGE_DESCRIPTION_SUMMARY before each unless it is CPack's default, which it is
# therefore left as; project()'s description would otherwise be taken for it.
set(balldrop_summary "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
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
# One package per component: balldrop, and python3-balldrop for the module.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL balldrop)
set(CPACK_DEBIAN_BALLDROP_PACKAGE_NAME balldrop)
set(CPACK_DEBIAN_BALLDROP_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_BALLDROP_DESCRIPTION "${balldrop_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
if(BALLDROP_PYTHON_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-balldrop)
  set(CPACK_DEBIAN_PYTHON_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # Built for Debian's Python 3.11: a bare python3 would accept 3.12, which cannot import
  # a module built for 3.11.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.11~), python3 (<< 3.12), python3-numpy")
  # Its maintainer scripts byte-compile the module at install (py3compile) and remove the
  # compiled files before removal (py3clean), as Debian's Python packages do: else the
  # cache that root's first import writes would stay after a purge, an importable empty
  # balldrop. Both tools come with python3, which it depends on; the scripts get 0755.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
      ${CMAKE_CURRENT_LIST_DIR}/debian/python3-balldrop/postinst
      ${CMAKE_CURRENT_LIST_DIR}/debian/python3-balldrop/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
    "balldrop's engine as a Python module, with NumPy arrays\n"
    "import balldrop gives the drop of balldrop from 10 000 m with quadratic air\n"
    "drag as NumPy arrays of float64: the program's run bit for bit, one run of\n"
    "any scheme and bounce treatment of balldrop-schemes for any ball and\n"
    "planet, the exact trajectory at any times, the right-hand side for a scheme\n"
    "of one's own, and both studies as tables.")
endif()
if(BALLDROP_WEB_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL balldrop-web)
  set(CPACK_DEBIAN_BALLDROP-WEB_PACKAGE_NAME balldrop-web)
  set(CPACK_DEBIAN_BALLDROP-WEB_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_BALLDROP-WEB_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_BALLDROP-WEB_PACKAGE_DEPENDS "python3")
  set(CPACK_DEBIAN_BALLDROP-WEB_PACKAGE_SUGGESTS "balldrop")
  set(CPACK_DEBIAN_BALLDROP-WEB_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_BALLDROP-WEB_PACKAGE_SECTION science)
  string(CONCAT CPACK_DEBIAN_BALLDROP-WEB_DESCRIPTION
    "balldrop's engine in the browser, for students\n"
    "A page that runs the engine of balldrop, compiled to WebAssembly, in the\n"
    "browser: the drop from 10 000 m with quadratic air drag by any scheme and\n"
    "bounce treatment of balldrop-schemes, for any ball and planet, drawn\n"
    "against the exact trajectory, with the run's file to download.\n"
    "balldrop-web serves the page on this machine.")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
include(CPack)
