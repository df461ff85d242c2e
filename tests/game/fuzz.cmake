# The whole-game fuzz target plays the real game, which loads its pictures and sounds: it reads
# this build's data folder.
target_compile_definitions(fuzz_game PRIVATE GORBULIN_FUZZ_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(fuzz_game gorbulin_data)
