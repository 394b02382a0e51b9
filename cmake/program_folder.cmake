# kestow_program_folder(TARGET): lays the program's run-time folder out beside TARGET's
# output, as the portable folder has it: the skin and skin pack under Resource, the sound
# library under plugins.
function(kestow_program_folder target)
  add_dependencies(${target} bass)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/Resource
            $<TARGET_FILE_DIR:${target}>/plugins
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/Resource/skin.png
            ${CMAKE_SOURCE_DIR}/Resource/Resu.rdb $<TARGET_FILE_DIR:${target}>/Resource/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:bass> $<TARGET_FILE_DIR:${target}>/plugins/)
endfunction()
