# The version of every executable: the number of the top-level project() and, when the sources
# are a git checkout, the commit (git describe when built, so a new commit needs no new
# configure). version_info compiles the generated source; host/version.h declares it.
set(DOSSHOWS_VERSION_SOURCE ${CMAKE_BINARY_DIR}/version/version.cpp)
set(version_stamp_command ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DOUTPUT=${DOSSHOWS_VERSION_SOURCE} -DVERSION=${PROJECT_VERSION}
    -P ${CMAKE_CURRENT_LIST_DIR}/write_version.cmake)
# Once now, so that the source exists for the first build; then at every build.
execute_process(COMMAND ${version_stamp_command})
add_custom_target(version_stamp COMMAND ${version_stamp_command}
                  BYPRODUCTS ${DOSSHOWS_VERSION_SOURCE} VERBATIM)
add_library(version_info STATIC ${DOSSHOWS_VERSION_SOURCE})
add_dependencies(version_info version_stamp)
