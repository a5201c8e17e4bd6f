#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "picture/MedalAnimation.h"
#include "presenter/ImageResource.h"

namespace {

// An image cache whose gold medal has ten 24 x 16 frames (the small copies 12 x 8) and no others.
class MedalAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const QString images = folder_.path() + QStringLiteral("/图片");
    for (const char* variant : {"gold", "gold_small"}) {
      const QString sequence = images + "/medal/" + variant;
      ASSERT_TRUE(QDir().mkpath(sequence));
      const bool small = QString(variant).endsWith("small");
      for (int n = 0; n < 10; ++n) {
        QImage frame(small ? 12 : 24, small ? 8 : 16, QImage::Format_ARGB32);
        frame.fill(QColor(200, 150, n * 20, 255));
        ASSERT_TRUE(frame.save(sequence + QString("/%1.png").arg(n)));
      }
    }
    cache_ = std::make_unique<ImageResource>(folder_.path().toStdString(), images.toStdString());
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
