# Copies the installation folder's content (data/) beside the executables.
# Runs on every build so edited data files reach the build tree.
add_custom_target(loxel_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMENT "Copying data/ beside the executables")
