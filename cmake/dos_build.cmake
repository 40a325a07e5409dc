# The DOS build (cmake/dos-i386.cmake, ./build-dos.sh): the programs over the DOS back-end, as
# real-mode executables with DOS names; the packers and the EXE writer come from a native build.
enable_language(ASM)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cstdint>\n#include <cstddef>\nint main() { return 0; }"
                          DOS_HEADERS_FOUND)
if(NOT DOS_HEADERS_FOUND)
  message(FATAL_ERROR "g++ -m16 finds no 32-bit C++ headers: the DOS build needs Debian's "
                      "g++-multilib")
endif()
include(cmake/host_tools.cmake)

add_subdirectory(dos)
# The show executables go to the top of the build directory (build/scrollshow), so their
# directories build elsewhere.
add_subdirectory(scrollshow programs/scrollshow)
add_subdirectory(zoomshow programs/zoomshow)
# The control programs of the Bochs run (tools/bochs/).
add_subdirectory(tools/bochs/control)
