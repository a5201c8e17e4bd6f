#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "tests/support/OffscreenApp.h"
#include "ui/ClickableLabel.h"
#include "ui/TextOverlayLabel.h"

namespace {

struct ClickCase {
  const char* name;
  std::vector<int> pausesBeforePresses;  // milliseconds before each press after the first
  int clicks;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ClickableLabelTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickableLabelTest, CountsPressesThatFollowEachOtherClosely) {
  corvane::test::OffscreenApp();
  ClickableLabel label;
  label.SetRequiredClickCount(3);
  QSignalSpy clicked(&label, &ClickableLabel::clicked);
  QTest::mousePress(&label, Qt::LeftButton);
  for (const int pause : GetParam().pausesBeforePresses) {
    QTest::qWait(pause);
    QTest::mousePress(&label, Qt::LeftButton);
  }
  EXPECT_EQ(clicked.count(), GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Presses, ClickableLabelTest,
                         ::testing::Values(ClickCase{"ThreeWithin700ms", {500, 500}, 1},
                                           ClickCase{"PauseOf800msStartsAnew", {500, 800}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextOverlayLabelTest, WithoutOverlayTextPaintsLikeAPlainLabel) {
  corvane::test::OffscreenApp();
  QPixmap picture(60, 40);
  picture.fill(QColor(0, 150, 255));
  TextOverlayLabel overlay;
  QLabel plain;
  for (QLabel* label : {static_cast<QLabel*>(&overlay), &plain}) {
    label->setPixmap(picture);
    label->resize(100, 80);
  }
  ASSERT_TRUE(overlay.IsOverlayTextEmpty());
  const QImage expected = plain.grab().toImage();
  EXPECT_EQ(overlay.grab().toImage(), expected);

  overlay.SetOverlayText("Network configuration failed");
  EXPECT_FALSE(overlay.IsOverlayTextEmpty());
  // The pale veil covers the picture.
  EXPECT_NE(overlay.grab().toImage().pixelColor(50, 40), expected.pixelColor(50, 40));
}

}  // namespace
