#include <gtest/gtest.h>

#include "picture/viewer/PictureViewGeometry.h"

namespace {

struct FitCase {
  const char* name;
  QSize size;
  RECT into;
  RECT expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class PictureViewFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureViewFitTest, FitsKeepingTheAspectCentred) {
  const RECT fit = PictureViewGeometry::AspectFit(GetParam().size, GetParam().into);
  EXPECT_EQ(fit.left, GetParam().expected.left);
  EXPECT_EQ(fit.top, GetParam().expected.top);
  EXPECT_EQ(fit.right, GetParam().expected.right);
  EXPECT_EQ(fit.bottom, GetParam().expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, PictureViewFitTest,
    ::testing::Values(FitCase{"Same", QSize(40, 30), RECT{0, 0, 400, 300}, RECT{0, 0, 400, 300}},
                      FitCase{"Wide", QSize(400, 100), RECT{0, 0, 400, 300}, RECT{0, 100, 400, 200}},
                      FitCase{"Tall", QSize(60, 80), RECT{0, 0, 300, 300}, RECT{37, 0, 263, 300}},
                      FitCase{"EmptyPicture", QSize(0, 0), RECT{0, 0, 400, 300}, RECT{0, 0, 0, 0}},
                      FitCase{"NoWidth", QSize(0, 30), RECT{0, 0, 400, 300}, RECT{0, 0, 0, 0}},
                      FitCase{"EmptyView", QSize(40, 30), RECT{0, 0, 0, 0}, RECT{0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(PictureViewGeometryTest, WithNothingToFitZoomAndMappingDoNothing) {
  PictureViewGeometry view;
  view.SetPictureSize(QSize(400, 300));
  view.LayOut();  // no client yet
  EXPECT_FALSE(view.HasFit());
  EXPECT_FALSE(view.ZoomAt(2.0f, 100, 100));
  EXPECT_FALSE(view.IsZoomed());
  EXPECT_FALSE(view.ViewToPicture(QPoint(1, 1)).has_value());
  EXPECT_FALSE(view.PictureToView(100, 100).has_value());
  view.ZoomTo(3.0f);
  EXPECT_FALSE(view.ViewToPicture(QPoint(1, 1)).has_value());
  EXPECT_FALSE(view.GestureToPicture(QPoint(1, 1)).has_value());
  EXPECT_TRUE(view.PictureTransform(QSize(0, 0), 90).isIdentity());
}

TEST(PictureViewGeometryTest, AZoomedViewMapsBothWaysAndStaysOnThePhoto) {
  PictureViewGeometry view;
  view.SetClientRect(RECT{0, 0, 400, 300});
  view.SetPictureSize(QSize(400, 300));
  view.LayOut();
  ASSERT_TRUE(view.ZoomAt(2.0f, 65535, 65535));  // the bottom-right corner: clamped to the photo
  EXPECT_EQ(view.Viewport().left, 400);
  EXPECT_EQ(view.Viewport().top, 300);
  EXPECT_EQ(view.Viewport().right, 800);
  const auto viewPoint = view.PictureToView(49151, 49151);  // three quarters across: the view's middle
  ASSERT_TRUE(viewPoint.has_value());
  EXPECT_NEAR(viewPoint->x(), 200, 2);
  EXPECT_NEAR(viewPoint->y(), 150, 2);
  const auto picture = view.ViewToPicture(QPoint(200, 150));
  ASSERT_TRUE(picture.has_value());
  EXPECT_NEAR(picture->x(), 49151, 100);
  view.DragBy(QPoint(-1000, -1000));
  EXPECT_EQ(view.Viewport().left, 0);
  EXPECT_EQ(view.Viewport().top, 0);
}

}  // namespace
