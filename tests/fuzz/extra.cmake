# The profile loader's fuzz target (see the comment at the top of profile_fuzz.cpp).
# The replay test always runs the entry point over deterministic inputs, so sanitizer builds
# with any compiler exercise it; the libFuzzer program is built only with clang.
target_sources(fuzz_profile_replay_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The profile code is compiled into the target itself so that libFuzzer sees its coverage;
  # its object then takes the place of the one in the kit library.
  add_executable(fuzz_profile ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp
                              ${PROJECT_SOURCE_DIR}/kit/profile.cpp)
  target_compile_options(fuzz_profile PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_profile PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_profile PRIVATE gorbulin_game)
endif()
