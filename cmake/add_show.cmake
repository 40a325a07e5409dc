# add_show(NAME CONTENT_DIR DOS_NAME)
# One show of the program whose folder calls it (scrollshow/, zoomshow/), from the content in
# CONTENT_DIR. The program's parts are found by their names, PROGRAM being the folder's name:
#   PROGRAM_program  the program's library, whose image show_image() describes;
#   PROGRAM_packer   tools/PROGRAM/, which turns the content into the image's source
#                    (packer DIR OUTPUT NAME);
#   PROGRAM_content  host/content/PROGRAM/, the reader of --content and of the page's studio:
#                    PROGRAM_tools::kShowFormat in host/content/PROGRAM/PROGRAM_content.h;
#   PROGRAM          the web module, web/programs/PROGRAM.cpp.
# The native build makes the executable NAME (build/NAME) and the library NAME_image that tests
# link; the DOS build DOS_NAME; the web build one module per program, PROGRAM.js, which takes
# any show's image as a file: a show is a page of it.
include(${CMAKE_CURRENT_LIST_DIR}/content_packing.cmake)

# show_image(PROGRAM_LIBRARY HEADER header TYPE type FAR_RECORDS offset)
# The image a program runs on: its type in HEADER, whose records reached only by far address
# start at FAR_RECORDS (the DOS build keeps them apart).
function(show_image program)
  cmake_parse_arguments(PARSE_ARGV 1 image "" "HEADER;TYPE;FAR_RECORDS" "")
  set_target_properties(${program} PROPERTIES SHOW_IMAGE_HEADER ${image_HEADER}
                        SHOW_IMAGE_TYPE ${image_TYPE} SHOW_FAR_RECORDS ${image_FAR_RECORDS})
endfunction()

function(add_show name content_dir dos_name)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME program)
  set(program_library ${program}_program)
  set(reader ${program}_content)
  if(DOSSHOWS_WEB)
    if(NOT TARGET ${program})
      add_web_program(${program} ${program_library} ${reader})
    endif()
    return()
  endif()
  set(image_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_image.cpp)
  add_content_packing(${image_source} ${program}_packer ${content_dir} ${name})
  if(DOSSHOWS_DOS)
    get_target_property(image_header ${program_library} SHOW_IMAGE_HEADER)
    get_target_property(image_type ${program_library} SHOW_IMAGE_TYPE)
    get_target_property(far_records ${program_library} SHOW_FAR_RECORDS)
    add_dos_executable(${dos_name} ${program_library} ${image_source} ${image_header}
                       ${image_type} ${far_records})
    return()
  endif()
  add_library(${name}_image STATIC ${image_source})
  target_link_libraries(${name}_image PUBLIC ${program_library} emulator)
  # The executable's main hands the front-end what it is: the show, its content's reader, the
  # names of its DOS program and web module, which --export-dos and --export-web write from.
  add_executable(${name} ${CMAKE_SOURCE_DIR}/host/run/show_main.cpp)
  target_compile_definitions(${name} PRIVATE
    SHOW_CONTENT_HEADER="host/content/${program}/${program}_content.h"
    SHOW_CONTENT_FORMAT=${program}_tools::kShowFormat DOS_PROGRAM_FILE="${dos_name}"
    WEB_MODULE="${program}")
  target_link_libraries(${name} PRIVATE ${name}_image ${reader} show_frontend)
  target_link_options(${name} PRIVATE ${DOSSHOWS_SHOW_LINK_OPTIONS})  # cmake/native_build.cmake
  # Built with the executable, so that it writes from the DOS program of the same sources.
  add_dependencies(${name} dos_programs)
  # Built with it too: the modules that --video and a window run load (host/, host/window/).
  add_dependencies(${name} dosshows_video dosshows_window)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # For the install (cmake/install.cmake): the executable and the DOS program it writes from.
  set_property(GLOBAL APPEND PROPERTY DOSSHOWS_SHOWS ${name})
  set_property(GLOBAL APPEND PROPERTY DOSSHOWS_DOS_PROGRAMS ${dos_name})
endfunction()
