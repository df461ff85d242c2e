// build_test.cpp: SKELETON - the layers link together.
#include <gtest/gtest.h>

#include "host/zu_string.h"

TEST(Skeleton, StringConversions) {
  EXPECT_EQ(ToUtf8(u"\u00e9"), "\xC3\xA9");
  EXPECT_EQ(ToString(-12), S("-12"));
}
