# Installation and the Debian package.
#
#   cmake --install build --prefix P
#     P/bin/korvid, P/bin/korvid-fcgi
#     P/<libdir>/regina-rexx/<version>/libkorvid.so   Regina's add-on directory
#     P/share/man/man1/korvid.1, korvid-fcgi.1         naming P/share/doc/korvid (install-man.cmake)
#     P/share/doc/korvid/{README.md,functions.md,examples/}
#     P/share/doc/korvid/examples/korvid-fcgi.service  a systemd unit to start from
#     P/share/doc/korvid/copyright                     the licences, in Debian's format
#
# The add-on directory mirrors where this machine's libregina lives, so that
# with the prefix /usr (the Debian package) Regina finds the library itself;
# elsewhere point REGINA_ADDON_DIR (or LD_LIBRARY_PATH) at it.

include(GNUInstallDirs)

get_filename_component(_regina_libdir "${REGINA_LIBRARY}" DIRECTORY)
file(RELATIVE_PATH _regina_rel "/usr" "${_regina_libdir}")
if(_regina_rel MATCHES "^\\.\\.")
    set(_regina_rel "${CMAKE_INSTALL_LIBDIR}")
endif()
set(_regina_version 3.6)
find_program(REGINA_CONFIG regina-config)
if(REGINA_CONFIG)
    execute_process(COMMAND ${REGINA_CONFIG} --version OUTPUT_VARIABLE _regina_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(KORVID_ADDON_DIR "${_regina_rel}/regina-rexx/${_regina_version}" CACHE STRING
    "Where the library is installed, relative to the prefix (Regina's add-on directory)")

install(TARGETS korvid korvid-fcgi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS korvid_library LIBRARY DESTINATION ${KORVID_ADDON_DIR})
install(CODE "set(KORVID_MAN_PAGE \"${PROJECT_SOURCE_DIR}/docs/korvid.1\")
    set(KORVID_MAN_DIR \"${CMAKE_INSTALL_MANDIR}/man1\")
    set(KORVID_DOC_DIR \"${CMAKE_INSTALL_DOCDIR}\")
    set(KORVID_STAGE \"${PROJECT_BINARY_DIR}\")")
install(SCRIPT cmake/install-man.cmake)
install(FILES docs/korvid-fcgi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/functions.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
install(FILES docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES docs/korvid-fcgi.service DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gd graphics functions for REXX programs")
set(CPACK_PACKAGE_DESCRIPTION "korvid lets REXX programs draw images: external functions that
wrap the gd graphics library (PNG, JPEG, GIF, WebP, TIFF, BMP, TGA, GD, GD2, WBMP and XBM
files, palettes, drawing, built-in and TrueType fonts, copying and comparison), the
command korvid that runs a REXX program with them registered, a library that Regina
loads with RxFuncAdd, and korvid-fcgi, a FastCGI server whose warm workers run a web
site's REXX programs behind lighttpd, nginx or Apache, as PHP-FPM runs PHP.")
set(CPACK_PACKAGE_CONTACT "korvid developers <korvid@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libjpeg, libtiff, libwebp, libavif, libheif, libXpm, FreeType and
# fontconfig are loaded when a program first uses them (lazy/), so
# dpkg-shlibdeps does not see them: the package names them (added to what
# dpkg-shlibdeps finds).
if(KORVID_LAZY_PACKAGES)
    list(JOIN KORVID_LAZY_PACKAGES ", " _lazy_depends)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_lazy_depends}")
endif()
# libregina3 and the image libraries come from the binaries themselves;
# the interpreter command is what loads the library into plain REXX.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "regina-rexx, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lighttpd | nginx | apache2")
set(CPACK_STRIP_FILES ON)
include(CPack)
