# add_content_packing(OUTPUT PACKER CONTENT_DIR [ARGS...]) runs PACKER CONTENT_DIR OUTPUT ARGS...
# whenever the packer or the content changes. The step depends on the files the directory holds
# and on the directory itself, whose time moves when a file is added, removed or renamed: a
# missing file then runs the packer, which names it, where a list of the expected names would
# stop make with "No rule to make target".
function(add_content_packing output packer content_dir)
  file(GLOB content_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${content_dir}/*)
  set(directory "")
  if(IS_DIRECTORY ${content_dir})
    set(directory ${content_dir})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${packer} ${content_dir} ${output} ${ARGN}
    DEPENDS ${packer} ${directory} ${content_files}
    COMMENT "Packing the content of ${content_dir}"
    VERBATIM)
endfunction()
