# Where an installed prefix keeps what the executables read at run time: bin/ for them,
# share/dosshows/ for their files. An executable finds its files from its own place (host/
# runtime_files.cpp), so it is given only the way from bin/ to share/dosshows/, never a path
# of this machine: a prefix moved or copied elsewhere still works.
include(GNUInstallDirs)
set(DOSSHOWS_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
file(RELATIVE_PATH DOSSHOWS_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${DOSSHOWS_INSTALL_DATA_DIR})
# The video module (--video, with FFmpeg) is code for this machine, so it goes to lib/dosshows/.
set(DOSSHOWS_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME})
file(RELATIVE_PATH DOSSHOWS_LIB_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${DOSSHOWS_INSTALL_LIB_DIR})
