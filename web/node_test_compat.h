// node_test_compat.h: included ahead of every unit test compiled for Node.js. GoogleTest has no
// death tests there (they fork a second process); a check that a call ends the process is
// reported as skipped, with the rest of its test run up to it.
#pragma once

#include <gtest/gtest.h>

#if !GTEST_HAS_DEATH_TEST
namespace testing {
// Stand-ins for the predicates named by the skipped checks.
struct ExitedWithCode {
  explicit ExitedWithCode(int) {}
};
struct KilledBySignal {
  explicit KilledBySignal(int) {}
};
}  // namespace testing
#define EXPECT_EXIT(statement, predicate, regex) \
  GTEST_SKIP() << "a check that the call ends the process needs a second process: not under Node.js"
#define ASSERT_EXIT(statement, predicate, regex) EXPECT_EXIT(statement, predicate, regex)
#endif
