// test_main.cpp: entry point of every test program. It gives the environment the defaults the
// tests rely on (no sound card: OpenAL's null driver; where the sources and the build are), so
// a test runs the same under ctest and when started by hand. A variable already set wins.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("GORBULIN_SOURCE_DIR", GORBULIN_SOURCE_DIR, 0);
  setenv("GORBULIN_BINARY_DIR", GORBULIN_BINARY_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
