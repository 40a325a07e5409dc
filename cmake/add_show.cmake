# add_show(NAME PROGRAM program_library CONTENT dir PACKER packer DOS_NAME name.EXE
#          IMAGE_HEADER header IMAGE_TYPE type FAR_RECORDS offset MAIN main_library
#          WEB_MODULE module READER reader_library)
# One show: PACKER turns the CONTENT directory into the image's source (packer DIR OUTPUT NAME),
# and the program library runs on that image. The native build makes the executable NAME
# (build/NAME) and the library NAME_image that tests link; the web build the module NAME.js;
# the DOS build DOS_NAME, whose image type (in IMAGE_HEADER) keeps records reached only by far
# address from FAR_RECORDS on. MAIN is the executable's main, which names the show's content
# reader for --content (host/CMakeLists.txt); show_main, for a show without one, by default.
# The web build makes one module per program, WEB_MODULE.js (web/programs/WEB_MODULE.cpp with
# the content READER), which takes any show's image as a file: a show is a page of it.
include(${CMAKE_CURRENT_LIST_DIR}/content_packing.cmake)

function(add_show name)
  cmake_parse_arguments(PARSE_ARGV 1 show ""
                        "PROGRAM;CONTENT;PACKER;DOS_NAME;IMAGE_HEADER;IMAGE_TYPE;FAR_RECORDS;MAIN;WEB_MODULE;READER" "")
  if(NOT show_MAIN)
    set(show_MAIN show_main)
  endif()
  if(DOSSHOWS_WEB)
    if(NOT TARGET ${show_WEB_MODULE})
      add_web_program(${show_WEB_MODULE} ${show_PROGRAM} ${show_READER})
    endif()
    return()
  endif()
  set(image_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_image.cpp)
  add_content_packing(${image_source} ${show_PACKER} ${show_CONTENT} ${name})
  if(DOSSHOWS_DOS)
    add_dos_executable(${show_DOS_NAME} ${show_PROGRAM} ${image_source} ${show_IMAGE_HEADER}
                       ${show_IMAGE_TYPE} ${show_FAR_RECORDS})
    return()
  endif()
  add_library(${name}_image STATIC ${image_source})
  target_link_libraries(${name}_image PUBLIC ${show_PROGRAM} emulator)
  # With the names of its DOS executable and web module, which --export-dos and --export-web
  # write from.
  add_executable(${name} ${CMAKE_SOURCE_DIR}/host/exports/dos_program_file.cpp
                 ${CMAKE_SOURCE_DIR}/host/exports/web_module_name.cpp)
  target_compile_definitions(${name} PRIVATE DOS_PROGRAM_FILE="${show_DOS_NAME}"
                             WEB_MODULE="${show_WEB_MODULE}")
  target_link_libraries(${name} PRIVATE ${name}_image ${show_MAIN})
  # Built with the executable, so that it writes from the DOS program of the same sources.
  add_dependencies(${name} dos_programs)
  # Built with it too: the module that --video loads (host/CMakeLists.txt).
  add_dependencies(${name} dosshows_video)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # For the install (cmake/install.cmake): the executable and the DOS program it writes from.
  set_property(GLOBAL APPEND PROPERTY DOSSHOWS_SHOWS ${name})
  set_property(GLOBAL APPEND PROPERTY DOSSHOWS_DOS_PROGRAMS ${show_DOS_NAME})
endfunction()
