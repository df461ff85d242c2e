# The profile fuzz target's entry point also runs in the main build: the replay test feeds it
# deterministic random and mutated state files, so every build exercises it with any compiler.
target_sources(fuzz_profile_replay_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp)
