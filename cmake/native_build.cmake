# The native build: the shows over the emulated PC with the window and headless front-end, the
# content packers and other tools, the tests and the benchmarks.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# What show-import reads and writes with.
find_package(JPEG REQUIRED)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
# What --video encodes with, and its tests decode with.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)

# The show executables carry the C++ runtime in themselves: libstdc++ and libgcc loaded at run
# time were most of what a headless run, --help or --version spent beyond a program that links
# nothing (mapping, relocating, libstdc++'s own start). The C libraries stay shared, as Debian
# wants them. The modules (window, video) keep the shared libstdc++, which FFmpeg's libraries
# load in any case: only virtual interfaces and standard types of the one compiler cross, and
# the executables export none of their runtime's symbols for a module to bind to. The
# sanitizers' runtime replaces the allocator in a shared libstdc++ only.
if(NOT DOSSHOWS_SANITIZE AND NOT DOSSHOWS_FUZZ)
  set(DOSSHOWS_SHOW_LINK_OPTIONS -static-libstdc++ -static-libgcc)
endif()

enable_testing()
include(GoogleTest)
set(DOSSHOWS_TESTS ON)

include_directories(${CMAKE_SOURCE_DIR})
include(cmake/version.cmake)
include(cmake/install_layout.cmake)

add_subdirectory(text)
add_subdirectory(tools)
add_subdirectory(emulator)
add_subdirectory(dos/exe)
add_subdirectory(dos/tools)
add_subdirectory(host)
# The show executables go to the top of the build directory (build/scrollshow), so their
# directories build elsewhere.
add_subdirectory(scrollshow programs/scrollshow)
add_subdirectory(zoomshow programs/zoomshow)
add_subdirectory(bench)
if(DOSSHOWS_FUZZ)
  add_subdirectory(fuzz)
endif()

# cmake --install and the Debian package (cpack -G DEB).
include(cmake/install.cmake)
