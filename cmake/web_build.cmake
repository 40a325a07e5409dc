# The web build (./build-web.sh, docs/web.md): the shows as modules for a browser page, built
# with Emscripten over the emulated PC; the packers and the text font come from a native build.
add_compile_options(-fexceptions)
include_directories(${CMAKE_SOURCE_DIR})
include(cmake/host_tools.cmake)
include(cmake/version.cmake)

add_subdirectory(text)
add_subdirectory(emulator)
# The DOS executable writer, for the studio page; host/ holds the content readers too.
add_subdirectory(dos/exe)
# The studio's import: show-import's library and the import module.
add_subdirectory(tools/import)
add_subdirectory(web/import)
add_subdirectory(host)
add_subdirectory(web)
# The show executables go to the top of the build directory (build/scrollshow), so their
# directories build elsewhere.
add_subdirectory(scrollshow programs/scrollshow)
add_subdirectory(zoomshow programs/zoomshow)
