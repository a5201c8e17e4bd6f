#include <gtest/gtest.h>

#include <QFont>
#include <QAction>
#include <QTest>
#include <QTouchDevice>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/gui/ScreenScaling.h"
#include "picture/viewer/PictureWindowLabelButton.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "picture/viewer/PictureWindowToolButton.h"
#include "tests/support/OffscreenApp.h"

namespace {

// The bar's font family is not installed here: pin what stands in for it, so text widths hold.
void PinBarFont() { QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("DejaVu Sans")); }

struct ScaleCase {
  const char* name;
  int dpi;
  int height;
  int pixelSize;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class PictureWindowToolBarScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Every case is its own process: the scale is read once per process.
TEST_P(PictureWindowToolBarScaleTest, ButtonsTakeTheirSizeFromTheScale) {
  if (QCoreApplication::instance() != nullptr) {
    GTEST_SKIP() << "the screen's DPI must be set before the application object is made";
  }
  setenv("QT_FONT_DPI", std::to_string(GetParam().dpi).c_str(), 1);
  corvane::test::OffscreenApp();
  PinBarFont();
  ASSERT_DOUBLE_EQ(GetDpiScale(), GetParam().dpi / 96.0);

  QObject receiver;
  PictureWindowToolBar bar;
  bar.AddButton(QStringLiteral("旋转"), QString(), QString(), &receiver, SLOT(deleteLater()));
  bar.AddLabelButton(QStringLiteral("页"), QStringLiteral("999/999"), &receiver, SIGNAL(objectNameChanged(QString)),
                     SLOT(deleteLater()));
  const auto* tool = bar.findChild<PictureWindowToolButton*>();
  const auto* label = bar.findChild<PictureWindowLabelButton*>();
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(tool->height(), GetParam().height);
  EXPECT_EQ(label->height(), GetParam().height);
  EXPECT_EQ(tool->font().pixelSize(), GetParam().pixelSize);
  EXPECT_EQ(label->font().pixelSize(), GetParam().pixelSize);
  EXPECT_GE(tool->width(), 57);
  EXPECT_GE(label->width(), 57);
  EXPECT_EQ(bar.height(), GetParam().height + 6);
}

INSTANTIATE_TEST_SUITE_P(Dpi, PictureWindowToolBarScaleTest,
                         ::testing::Values(ScaleCase{"Dpi96", 96, 56, 12}, ScaleCase{"Dpi143", 143, 56, 12},
                                           ScaleCase{"Dpi144", 144, 42, 9}, ScaleCase{"Dpi192", 192, 56, 12}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

class PictureWindowToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    PinBarFont();
  }

  // Positions of the bar's buttons, in the order they were added.
  static std::vector<int> Positions(const PictureWindowToolBar& bar) {
    std::vector<int> positions;
    for (QObject* child : bar.children()) {
      if (auto* item = dynamic_cast<PictureWindowToolBarWidgetInterface*>(child)) {
        positions.push_back(item->Position());
      }
    }
    return positions;
  }

  QObject receiver_;
};

TEST_F(PictureWindowToolBarTest, OuterCornersOfAGroupAreRoundAndInnerOnesSquare) {
  struct Case {
    int buttons;
    std::vector<int> positions;
  };
  const Case cases[] = {{1, {0}}, {2, {1, 3}}, {3, {1, 2, 3}}};
  for (const Case& c : cases) {
    PictureWindowToolBar bar;
    for (int i = 0; i < c.buttons; ++i) {
      bar.AddButton(QStringLiteral("按钮"), QString(), QString(), &receiver_, SLOT(deleteLater()));
    }
    EXPECT_EQ(Positions(bar), c.positions) << c.buttons << " buttons";
  }
  PictureWindowToolBar bar;
  bar.AddButton(QStringLiteral("一"), QString(), QString(), &receiver_, SLOT(deleteLater()));
  const QString alone = bar.findChild<PictureWindowToolButton*>()->styleSheet();
  EXPECT_TRUE(alone.contains("border-radius: 3px")) << alone.toStdString();
  bar.AddButton(QStringLiteral("二"), QString(), QString(), &receiver_, SLOT(deleteLater()));
  bar.AddButton(QStringLiteral("三"), QString(), QString(), &receiver_, SLOT(deleteLater()));
  const QList<PictureWindowToolButton*> buttons = bar.findChildren<PictureWindowToolButton*>();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_TRUE(buttons[0]->styleSheet().contains("border-top-left-radius: 3px; border-bottom-left-radius: 3px"));
  EXPECT_TRUE(buttons[1]->styleSheet().contains("border-radius: 0px"));
  EXPECT_TRUE(buttons[2]->styleSheet().contains("border-top-right-radius: 3px; border-bottom-right-radius: 3px"));
  EXPECT_EQ(bar.LastToolButton(), buttons[2]);
}

TEST_F(PictureWindowToolBarTest, AnUnknownPlaceLeavesTheStyleAsItWas) {
  PictureWindowToolButton button(QStringLiteral("旋转"), QString(), QString(), QString(), 0);
  const QString before = button.styleSheet();
  button.SetPosition(4);
  EXPECT_EQ(button.styleSheet(), before);
  EXPECT_EQ(button.Position(), 0);
}

TEST_F(PictureWindowToolBarTest, OnATouchScreenOnlyLabelButtonsShowTheHoverColour) {
  PictureWindowToolButton mouseButton(QStringLiteral("旋转"), QString(), QString(), QString(), 0);
  EXPECT_TRUE(mouseButton.styleSheet().contains(":hover"));
  QTest::createTouchDevice();
  PictureWindowToolButton touchButton(QStringLiteral("旋转"), QString(), QString(), QString(), 0);
  PictureWindowLabelButton label(QStringLiteral("页"), QStringLiteral("1/7"), 0);
  EXPECT_FALSE(touchButton.styleSheet().contains(":hover")) << touchButton.styleSheet().toStdString();
  EXPECT_TRUE(label.styleSheet().contains(":hover"));
}

TEST_F(PictureWindowToolBarTest, TheLabelFollowsItsSignalAndTheClickReachesTheMember) {
  PictureWindowToolBar bar;
  QAction page(nullptr);
  page.setCheckable(true);
  bar.AddLabelButton(QStringLiteral("页"), QStringLiteral("999/999"), &page, SIGNAL(objectNameChanged(QString)),
                     SLOT(toggle()));
  auto* label = bar.findChild<PictureWindowLabelButton*>();
  ASSERT_NE(label, nullptr);
  const int width = label->width();
  EXPECT_EQ(label->LabelText(), QStringLiteral("999/999"));
  page.setObjectName(QStringLiteral("3/7"));
  EXPECT_EQ(label->LabelText(), QStringLiteral("3/7"));
  EXPECT_EQ(label->width(), width) << "the first label fixes the width";
  label->click();
  EXPECT_TRUE(page.isChecked());
}

}  // namespace
