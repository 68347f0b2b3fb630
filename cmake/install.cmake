# cmake --install: the tools, the stubs and menus, docweb's browser modules
# and a man page per tool (cmake/install_layout.cmake says where); cpack
# makes a Debian package of the same tree (`cpack -G DEB` in build/).

set(VIEWSTUB_TOOLS makedoc docshot doctext docweb)
install(TARGETS ${VIEWSTUB_TOOLS} docshot110 docshot130 docweb110 docweb130
        RUNTIME DESTINATION ${VIEWSTUB_PROGRAM_DIR})
# The tools in bin are links: run through one, a tool still finds the
# programs it hands over to and its data from its own folder.
foreach(tool ${VIEWSTUB_TOOLS})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK ../${VIEWSTUB_PROGRAM_DIR}/${tool} \"\${bin}/${tool}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${tool} -> ../${VIEWSTUB_PROGRAM_DIR}/${tool}\")")
endforeach()

set(dos ${CMAKE_BINARY_DIR}/dos)
install(FILES ${dos}/viewstub110.exe ${dos}/viewstub130.exe ${dos}/menu110.exe ${dos}/menu130.exe
        DESTINATION ${VIEWSTUB_DATA_DIR}/dos)
# Without emscripten there is no browser build; docweb then says so.
install(DIRECTORY ${CMAKE_BINARY_DIR}/tools/web/ DESTINATION ${VIEWSTUB_DATA_DIR}/web OPTIONAL)

# A man page per tool, made from its own --help and --version by Debian's
# help2man, compressed as Debian keeps them.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(names_makedoc "text file to self-displaying MS-DOS document executable")
  set(names_docshot "picture of an MS-DOS document executable as a PC shows it")
  set(names_doctext "the text of an MS-DOS document executable")
  set(names_docweb "an MS-DOS document executable as a web page")
  set(pages)
  foreach(tool ${VIEWSTUB_TOOLS})
    set(page ${CMAKE_BINARY_DIR}/man/${tool}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --section 1 --name "${names_${tool}}"
              --output ${CMAKE_BINARY_DIR}/man/${tool}.1 $<TARGET_FILE:${tool}>
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${tool}.1
      DEPENDS ${tool}
      COMMENT "Man page for ${tool}")
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man is missing (scripts/install-deps.sh installs it): no man pages")
endif()

# The Debian package: what `cmake --install` puts under /usr, with the
# libraries' packages found by dpkg-shlibdeps and the two fonts the tools
# draw and recognise with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME viewstub)
set(CPACK_PACKAGE_VERSION 1.1.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "self-displaying Chinese documents for MS-DOS: converter and previews")
set(CPACK_PACKAGE_DESCRIPTION
    "Two MS-DOS viewer stubs and the host tools around them: makedoc turns a text into a DOS executable that shows it in a graphics mode with its own bitmaps (no resident Chinese system needed); docshot takes pictures of such documents as a PC shows them, doctext gives their text back, docweb makes a web page of one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "viewstub maintainers <viewstub@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, xfonts-wqy, fonts-unifont")
set(CPACK_STRIP_FILES ON)
include(CPack)
