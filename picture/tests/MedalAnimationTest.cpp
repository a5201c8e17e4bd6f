#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "picture/tests/TestImageCache.h"
#include "picture/viewer/MedalAnimation.h"
#include "presenter/ImageResource.h"

namespace {

// An image cache whose gold medal has ten 24 x 16 frames (the small copies 12 x 8); no other sequence.
class MedalAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    cache_ = corvane::test::MakeTestImageCache(folder_.path());
    ASSERT_NE(cache_, nullptr);
  }

  QTemporaryDir folder_;
  std::unique_ptr<ImageResource> cache_;
};

TEST_F(MedalAnimationTest, PlaysTenFramesThreeTimesAndRestsOnTheLast) {
  MedalAnimation medal(false, *cache_);
  medal.SetMedal(3);
  EXPECT_EQ(medal.FrameSize(), QSize(24, 16));
  int ticks = 0;
  while (medal.NextFrame()) {
    ASSERT_LT(++ticks, 100);
  }
  EXPECT_EQ(ticks, 29);
  EXPECT_EQ(medal.FrameIndex(), 9u);
  EXPECT_EQ(medal.CurrentFrame(), cache_->GetImage(3, 9));
  EXPECT_FALSE(medal.NextFrame());
}

TEST_F(MedalAnimationTest, NoMedalKeepsTheLastSizeAndAMedalWithoutFramesEndsAtOnce) {
  MedalAnimation medal(true, *cache_);
  medal.SetMedal(3);
  EXPECT_EQ(medal.FrameSize(), QSize(12, 8));
  medal.SetMedal(-1);
  EXPECT_FALSE(medal.HasMedal());
  EXPECT_EQ(medal.CurrentFrame(), nullptr);
  EXPECT_EQ(medal.FrameSize(), QSize(12, 8));
  EXPECT_FALSE(medal.NextFrame());
  medal.SetMedal(4);  // silver has no frames here
  EXPECT_TRUE(medal.HasMedal());
  EXPECT_FALSE(medal.NextFrame());
  EXPECT_EQ(medal.FrameIndex(), 0u);
}

}  // namespace
