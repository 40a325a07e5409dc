# A cross build runs tools on the build machine: the content packers and the DOS executable
# writer, taken from a native build directory.
set(DOSSHOWS_HOST_TOOLS_DIR "" CACHE PATH "Native build directory with the packers and EXE tools")
set(host_tools
    scrollshow_packer tools/scrollshow
    zoomshow_packer tools/zoomshow
    make_dos_exe dos/tools)
while(host_tools)
  list(POP_FRONT host_tools tool directory)
  set(path ${DOSSHOWS_HOST_TOOLS_DIR}/${directory}/${tool})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: build the native tools first "
                        "(./build-dos.sh does both steps)")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${path})
endwhile()
