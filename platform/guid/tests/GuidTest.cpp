#include <gtest/gtest.h>

#include "platform/guid/Guid.h"

TEST(GuidTest, NameBasedGuidsAreStableAndDistinct) {
  const platform::Guid a = platform::Guid::FromName("eth0");
  const platform::Guid again = platform::Guid::FromName("eth0");
  const platform::Guid b = platform::Guid::FromName("wlan0");
  EXPECT_EQ(a.data1, again.data1);
  EXPECT_EQ(a.data4, again.data4);
  EXPECT_NE(a.data1, b.data1);
  EXPECT_EQ(a.data3 >> 12, 5) << "a version 5 identifier";
}
