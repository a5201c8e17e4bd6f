#include <gtest/gtest.h>

#include "service/DropLog.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(DropLogTest, AFloodOfDropsWritesABoundedNumberOfLines) {
  corvane::test::LogCapture log;
  DropLog drops;
  for (int i = 0; i < 5000; ++i) {
    drops.Drop("dropped " + std::to_string(i));
  }
  EXPECT_EQ(drops.Dropped(), 5000u);
  EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(DropLog::kLinesPerWindow));
  EXPECT_TRUE(log.Contains("dropped 9"));
  EXPECT_FALSE(log.Contains("dropped 10"));
}

}  // namespace
