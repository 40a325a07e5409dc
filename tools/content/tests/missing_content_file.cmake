# A content file that goes missing stops the build with the packer's own message naming it:
# on the first build of a directory that lacks it, and on a build after it was removed.
#   cmake -DPACKER=... -DCONTENT_DIR=... -DMISSING=FILE -DWORK_DIR=... -DGENERATOR=...
#         -DPACKING_MODULE=cmake/content_packing.cmake [-DPACKER_ARGS=...]
#         -P missing_content_file.cmake
set(content ${WORK_DIR}/content)
set(project ${WORK_DIR}/project)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${CONTENT_DIR}/ DESTINATION ${content})
file(WRITE ${project}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(content_packing_test LANGUAGES NONE)
include(${PACKING_MODULE})
add_content_packing(\${CMAKE_BINARY_DIR}/image.cpp ${PACKER} ${content} ${PACKER_ARGS})
add_custom_target(image ALL DEPENDS \${CMAKE_BINARY_DIR}/image.cpp)
")

# Configures the build directory the first time only: a later build finds the change itself.
function(build name)
  if(NOT EXISTS ${WORK_DIR}/${name}/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${WORK_DIR}/${name} -G ${GENERATOR}
                    OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}: the test project does not configure")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/${name}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(status ${status} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_packer_names_the_file name)
  build(${name})
  if(status EQUAL 0)
    message(FATAL_ERROR "${name}: the build went on without ${MISSING}:\n${output}")
  endif()
  if(NOT output MATCHES "${content}/${MISSING}: [^\n]*cannot be opened")
    message(FATAL_ERROR "${name}: the packer did not name ${MISSING}:\n${output}")
  endif()
endfunction()

build(incremental)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the complete content does not pack:\n${output}")
endif()
# A second on: within the file system's timestamp tick of the first build the directory would
# not look newer than the image, which no person's removal is.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
file(REMOVE ${content}/${MISSING})
expect_packer_names_the_file(incremental)
expect_packer_names_the_file(fresh)
file(REMOVE_RECURSE ${WORK_DIR})
