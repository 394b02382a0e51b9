# kestow_embed(TARGET SYMBOL FILE): compiles FILE's bytes into TARGET as
#   extern "C" const unsigned char SYMBOL[];  extern "C" const unsigned int SYMBOL_size;
# so that pictures are part of the program and of every test that links the library.
function(kestow_embed target symbol file)
  get_filename_component(file "${file}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P "${KESTOW_EMBED_SCRIPT}"
    DEPENDS "${file}" "${KESTOW_EMBED_SCRIPT}" VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
set(KESTOW_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake")
