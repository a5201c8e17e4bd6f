#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "tests/support/OffscreenApp.h"
#include "ui/QRoundProgressBar.h"

namespace {

// Opens the value text to the test.
class ProgressBar : public QRoundProgressBar {
 public:
  QString Text() const { return valueToText(value()); }
};

TEST(QRoundProgressBarTest, KeepsItsRangeOrderedAndItsValueInside) {
  corvane::test::OffscreenApp();
  ProgressBar bar;
  bar.setRange(100, 0);
  EXPECT_EQ(bar.minimum(), 0);
  EXPECT_EQ(bar.maximum(), 100);
  bar.setValue(150);
  EXPECT_EQ(bar.value(), 100);
  bar.setValue(-5);
  EXPECT_EQ(bar.value(), 0);
  bar.setMinimum(200);  // crosses the maximum: the two swap
  EXPECT_EQ(bar.minimum(), 100);
  EXPECT_EQ(bar.maximum(), 200);
  EXPECT_EQ(bar.value(), 100);
}

struct TextCase {
  const char* format;
  int decimals;
  double value;
  const char* text;
};

TEST(QRoundProgressBarTest, WritesValuePercentAndStepsWithTheGivenDecimals) {
  corvane::test::OffscreenApp();
  const TextCase cases[] = {
      {"%p%", 0, 25, "25%"},         {"%p%", 1, 33.333, "33.3%"},     {"%p%", 2, 12.5, "12.50%"},
      {"%v", 0, 42.4, "42"},         {"%v of %m", 2, 7, "7.00 of 101.00"}, {"%m", 1, 0, "101.0"},
      {"%v/%p%", 1, 50, "50.0/50.0%"}, {"no codes", 2, 10, "no codes"},
  };
  for (const TextCase& c : cases) {
    ProgressBar bar;
    bar.setFormat(c.format);
    bar.setDecimals(c.decimals);
    bar.setValue(c.value);
    EXPECT_EQ(bar.Text().toStdString(), c.text) << c.format << " decimals " << c.decimals;
  }
  ProgressBar bar;
  bar.setDecimals(-1);  // ignored
  bar.setValue(25);
  EXPECT_EQ(bar.Text(), "25.0%");
}

class RenderedBar : public ::testing::Test {
 protected:
  void SetUp() override {
    QPalette colours = bar_.palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::AlternateBase, Qt::gray);
    colours.setColor(QPalette::Highlight, Qt::red);
    colours.setColor(QPalette::Shadow, Qt::black);
    bar_.setPalette(colours);
    bar_.setFormat("");
    bar_.resize(101, 101);
  }

  // Colour of the ring at `angle` degrees clockwise from the top.
  QColor RingAt(const QImage& image, double angle) const {
    const double radians = angle * M_PI / 180;
    const int x = static_cast<int>(50 + 43 * std::sin(radians));
    const int y = static_cast<int>(50 - 43 * std::cos(radians));
    return image.pixelColor(x, y);
  }

  QApplication& app_ = corvane::test::OffscreenApp();
  QRoundProgressBar bar_;
};

TEST_F(RenderedBar, TheArcCoversTheValuesShareOfTheRangeAboveTheMinimum) {
  bar_.setRange(20, 100);
  bar_.setValue(60);  // half the range
  const QImage image = bar_.grab().toImage();
  for (const double angle : {20.0, 90.0, 160.0}) {
    EXPECT_EQ(RingAt(image, angle), QColor(Qt::red)) << angle;
  }
  for (const double angle : {200.0, 270.0, 340.0}) {
    EXPECT_EQ(RingAt(image, angle), QColor(Qt::white)) << angle;
  }
}

TEST_F(RenderedBar, AnEmptyRangeDrawsNoArcAndShowsNoShare) {
  bar_.setRange(50, 50);
  bar_.setValue(50);
  const QImage image = bar_.grab().toImage();
  for (const double angle : {0.0, 90.0, 180.0, 270.0}) {
    EXPECT_EQ(RingAt(image, angle), QColor(Qt::white)) << angle;
  }
  ProgressBar text;
  text.setRange(50, 50);
  text.setDecimals(0);
  EXPECT_EQ(text.Text(), "0%");
}

}  // namespace
