# What `cmake --install build --prefix P` puts under P, and the Debian package that
# `cpack -G DEB` (run in the build directory) makes of the same files:
#   bin/                       the show executables and show-import
#   share/dosshows/            what they read at run time, found from bin/ (install_layout.cmake):
#                              the DOS programs, the web site template
#   lib/dosshows/              the modules of --video and of the window, found from bin/ as well
#   share/man/man1/            a manual page for each, made by the build from its options
#   share/doc/dosshows/        README, CHANGELOG, docs/, and the shipped content as examples
get_property(shows GLOBAL PROPERTY DOSSHOWS_SHOWS)
get_property(dos_programs GLOBAL PROPERTY DOSSHOWS_DOS_PROGRAMS)

install(TARGETS ${shows} show-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules that --video and a window run load, found from bin/ (install_layout.cmake).
install(TARGETS dosshows_video dosshows_window LIBRARY DESTINATION ${DOSSHOWS_INSTALL_LIB_DIR})

# The DOS programs that --export-dos writes a show's image into (built in dos-programs/).
list(TRANSFORM dos_programs PREPEND ${CMAKE_BINARY_DIR}/dos-programs/ OUTPUT_VARIABLE dos_files)
install(FILES ${dos_files} DESTINATION ${DOSSHOWS_INSTALL_DATA_DIR}/dos-programs)
# The site template that --export-web writes a show's site from, which ./build-web.sh lays out
# beside the executables (it needs Emscripten, so a build without it installs none).
install(DIRECTORY ${CMAKE_BINARY_DIR}/web-site/ DESTINATION ${DOSSHOWS_INSTALL_DATA_DIR}/web-site
        OPTIONAL)
install(CODE "if(NOT EXISTS \"${CMAKE_BINARY_DIR}/web-site/page/show.html\")
  message(WARNING \"No site template in ${CMAKE_BINARY_DIR}/web-site (./build-web.sh makes it): \"
          \"what is installed or packaged now cannot --export-web, which will say so\")
endif()")

# The manual pages: a show's from the option table that parses its command line; show-import's
# from its --help.
set(summary_scrollshow "a picture with a scrolling strip and colour cycles, on an emulated DOS PC")
set(summary_scrollshow-demo "scrollshow with content that uses every effect, on an emulated DOS PC")
set(summary_zoomshow "zooming pictures, a stamp, a sunset and a bird with sound, on an emulated DOS PC")
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(man_pages)
foreach(show IN LISTS shows)
  if(NOT DEFINED summary_${show})
    set(summary_${show} "a presentation program on an emulated DOS PC")
  endif()
  add_custom_command(OUTPUT ${man_dir}/${show}.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND make_man_page show ${show} ${summary_${show}} > ${man_dir}/${show}.1
    DEPENDS make_man_page VERBATIM)
  list(APPEND man_pages ${man_dir}/${show}.1)
endforeach()
add_custom_command(OUTPUT ${man_dir}/show-import.1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
  COMMAND show-import --help | $<TARGET_FILE:make_man_page> usage show-import
          "photos, font sheets and sounds as the content files of scrollshow and zoomshow"
          > ${man_dir}/show-import.1
  DEPENDS make_man_page show-import VERBATIM)
list(APPEND man_pages ${man_dir}/show-import.1)
# Installed compressed, as Debian keeps manual pages.
set(compressed_pages)
foreach(page IN LISTS man_pages)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nc ${page} > ${page}.gz DEPENDS ${page}
                     VERBATIM)
  list(APPEND compressed_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages} ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's: the licence in the machine-readable copyright file (the text is LICENSE, as Debian
# keeps GPL-3 in /usr/share/common-licenses), and a changelog in its format, compressed.
set(DOSSHOWS_PACKAGE_MAINTAINER "dosshows maintainers <maintainers@dosshows.example.org>"
    CACHE STRING "The Debian package's maintainer, NAME <ADDRESS>")
configure_file(cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package: its dependencies are those of the installed binaries (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "scrollshow and zoomshow, two DOS presentation programs, on an emulated PC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two full-screen presentation programs of the early 1990s
PC scene, run on an emulated PC (VGA, Sound Blaster): in a window with sound,
or headless for recording. show-import makes new content from photos and
sounds; --export-dos writes a show as a DOS executable, --export-web as a site.")
set(CPACK_PACKAGE_CONTACT "${DOSSHOWS_PACKAGE_MAINTAINER}")
# The modules in lib/dosshows/ are loaded by path and need no linker cache: scripts of our own
# that do nothing, where CPack would call ldconfig from a postinst and a postrm.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/postinst
    ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
set(CPACK_GENERATOR DEB)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
