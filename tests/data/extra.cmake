# The generator tests run the generator itself.
target_compile_definitions(data_generator_test PRIVATE ASSETGEN_PATH="$<TARGET_FILE:gorbulin_assetgen>")
add_dependencies(data_generator_test gorbulin_assetgen gorbulin_data)
# The build folder, for when the test environment does not carry GORBULIN_BINARY_DIR.
foreach(_t data_data_files_test data_generator_test)
  target_compile_definitions(${_t} PRIVATE GORBULIN_BUILD_DIR="${PROJECT_BINARY_DIR}")
endforeach()
