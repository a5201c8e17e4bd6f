#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/show/PictureShowLayout.h"

namespace {

using Layout = PictureShowLayout::Layout;

struct ShowTemplateCase {
  const char* text;
  bool known;
  Layout layout;
};

class PictureShowTemplateTest : public ::testing::TestWithParam<ShowTemplateCase> {};

TEST_P(PictureShowTemplateTest, NamesItsLayout) {
  Layout layout = Layout::kFourColumns;
  EXPECT_EQ(PictureShowLayout::LayoutOf(GetParam().text, layout), GetParam().known);
  if (GetParam().known) {
    EXPECT_EQ(layout, GetParam().layout);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, PictureShowTemplateTest,
    ::testing::Values(ShowTemplateCase{"0", true, Layout::kSingle}, ShowTemplateCase{"1", true, Layout::kSingle},
                      ShowTemplateCase{"10", true, Layout::kTwoColumns}, ShowTemplateCase{"000", true, Layout::kWideOnTop},
                      ShowTemplateCase{"010", true, Layout::kTallLeft}, ShowTemplateCase{"100", true, Layout::kTallLeft},
                      ShowTemplateCase{"011", true, Layout::kThreeColumns},
                      ShowTemplateCase{"111", true, Layout::kThreeColumns}, ShowTemplateCase{"0000", true, Layout::kTwoByTwo},
                      ShowTemplateCase{"1000", true, Layout::kTwoByTwo},
                      ShowTemplateCase{"0110", true, Layout::kTwoNarrowTwoStacked},
                      ShowTemplateCase{"1100", true, Layout::kTwoNarrowTwoStacked},
                      ShowTemplateCase{"1011", true, Layout::kFourColumns},
                      ShowTemplateCase{"1111", true, Layout::kFourColumns}, ShowTemplateCase{"", false, Layout::kSingle},
                      ShowTemplateCase{"2", false, Layout::kSingle}, ShowTemplateCase{"00000", false, Layout::kSingle},
                      ShowTemplateCase{"0 1", false, Layout::kSingle}, ShowTemplateCase{"一", false, Layout::kSingle}));

struct ShowSlotCase {
  const char* name;
  Layout layout;
  std::vector<QRect> rects;
};

void PrintTo(const ShowSlotCase& c, std::ostream* os) { *os << c.name; }

class PictureShowSlotTest : public ::testing::TestWithParam<ShowSlotCase> {};

// On a 1920 by 1080 screen the title band is 40 high and the photos share 990 below it.
TEST_P(PictureShowSlotTest, FillsAFullHdScreen) {
  EXPECT_EQ(PictureShowLayout::Slots(GetParam().layout, 1920, 1080), GetParam().rects);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, PictureShowSlotTest,
    ::testing::Values(
        ShowSlotCase{"Single", Layout::kSingle, {QRect(20, 40, 1880, 990)}},
        ShowSlotCase{"TwoColumns", Layout::kTwoColumns, {QRect(20, 40, 920, 990), QRect(980, 40, 920, 990)}},
        ShowSlotCase{"WideOnTop",
                 Layout::kWideOnTop,
                 {QRect(20, 40, 1880, 475), QRect(20, 555, 920, 475), QRect(980, 555, 920, 475)}},
        ShowSlotCase{"TallLeft",
                 Layout::kTallLeft,
                 {QRect(20, 40, 920, 990), QRect(980, 40, 920, 475), QRect(980, 555, 920, 475)}},
        ShowSlotCase{"ThreeColumns",
                 Layout::kThreeColumns,
                 {QRect(20, 40, 600, 990), QRect(660, 40, 600, 990), QRect(1300, 40, 600, 990)}},
        ShowSlotCase{"TwoByTwo",
                 Layout::kTwoByTwo,
                 {QRect(20, 40, 920, 475), QRect(980, 40, 920, 475), QRect(20, 555, 920, 475),
                  QRect(980, 555, 920, 475)}},
        ShowSlotCase{"TwoNarrowTwoStacked",
                 Layout::kTwoNarrowTwoStacked,
                 {QRect(20, 40, 440, 990), QRect(500, 40, 440, 990), QRect(980, 40, 920, 475),
                  QRect(980, 555, 920, 475)}},
        ShowSlotCase{"FourColumns",
                 Layout::kFourColumns,
                 {QRect(20, 40, 440, 990), QRect(500, 40, 440, 990), QRect(980, 40, 440, 990),
                  QRect(1460, 40, 440, 990)}}),
    [](const ::testing::TestParamInfo<ShowSlotCase>& info) { return std::string(info.param.name); });

struct ShowFitCase {
  const char* name;
  QRect area;
  int width;
  int height;
  QRect fit;
};

void PrintTo(const ShowFitCase& c, std::ostream* os) { *os << c.name; }

class PictureShowFitTest : public ::testing::TestWithParam<ShowFitCase> {};

TEST_P(PictureShowFitTest, CentresThePhotoInItsArea) {
  const ShowFitCase& c = GetParam();
  EXPECT_EQ(PictureShowLayout::FitRectToImage(c.area, c.width, c.height), c.fit);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, PictureShowFitTest,
    ::testing::Values(ShowFitCase{"NarrowerPhoto", QRect(20, 40, 1880, 990), 4000, 3000, QRect(280, 0, 1320, 990)},
                      ShowFitCase{"WiderPhoto", QRect(0, 0, 920, 990), 4000, 3000, QRect(0, 150, 920, 690)},
                      ShowFitCase{"SameShape", QRect(5, 5, 400, 300), 800, 600, QRect(0, 0, 400, 300)},
                      ShowFitCase{"EmptyPhoto", QRect(5, 5, 400, 300), 0, 600, QRect(0, 0, 400, 300)},
                      ShowFitCase{"EmptyArea", QRect(5, 5, 0, 300), 800, 600, QRect(0, 0, 0, 300)}),
    [](const ::testing::TestParamInfo<ShowFitCase>& info) { return std::string(info.param.name); });

}  // namespace
