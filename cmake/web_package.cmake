# SPDX-License-Identifier: MIT
# The component balldrop-web, where a native build is given the page that the web preset
# built (-DBALLDROP_WEB_DIR=build-web/page): the page under share/balldrop/web, the
# command balldrop-web that serves it, its manual page, copyright and changelog. The page
# is WebAssembly and text, the command Python 3: the package is for every architecture.
if(NOT BALLDROP_WEB_DIR OR EMSCRIPTEN)
  return()
endif()
if(NOT EXISTS ${BALLDROP_WEB_DIR}/engine.wasm OR NOT EXISTS ${BALLDROP_WEB_DIR}/index.html)
  message(FATAL_ERROR "BALLDROP_WEB_DIR: ${BALLDROP_WEB_DIR} holds no built page (index.html "
                      "and engine.wasm); build it with cmake --workflow --preset web")
endif()
set(BALLDROP_WEB_BUILT ON)
set(web_made ${PROJECT_BINARY_DIR}/web)
configure_file(web/balldrop-web ${web_made}/balldrop-web @ONLY)
configure_file(docs/man/balldrop-web.1.in ${web_made}/balldrop-web.1 @ONLY)
configure_file(cmake/debian/changelog-web.in ${web_made}/changelog @ONLY)
install(PROGRAMS ${web_made}/balldrop-web DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT balldrop-web)
install(DIRECTORY ${BALLDROP_WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/balldrop/web
        COMPONENT balldrop-web)
install(FILES cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/balldrop-web COMPONENT balldrop-web)
set(web_docs ${web_made}/balldrop-web.1 ${web_made}/changelog)
if(BALLDROP_GZIP)
  set(web_docs "")
  foreach(doc balldrop-web.1 changelog)
    add_custom_command(OUTPUT ${web_made}/${doc}.gz
      COMMAND ${BALLDROP_GZIP} -9n -c ${web_made}/${doc} > ${web_made}/${doc}.gz
      DEPENDS ${web_made}/${doc} VERBATIM)
    list(APPEND web_docs ${web_made}/${doc}.gz)
  endforeach()
  add_custom_target(balldrop_web_docs ALL DEPENDS ${web_docs})
endif()
list(GET web_docs 0 web_page)
list(GET web_docs 1 web_changelog)
install(FILES ${web_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT balldrop-web)
install(FILES ${web_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/balldrop-web
        COMPONENT balldrop-web)
