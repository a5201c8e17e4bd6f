#include <ostream>
#include <vector>

#include "libs/slidara/tests/SlidaraFixture.h"
#include "platform/automation/HResult.h"

namespace {

using platform::automation::FakeDeck;

class ShowTest : public SlidaraFixture {
 protected:
  void SetUp() override {
    SlidaraFixture::SetUp();
    app_.SetScreenSize(1920, 1080);
    app_.OpenDeck(TwelveSlides());
  }
};

TEST_F(ShowTest, StartsAtTheSelectedSlideAndSteps) {
  app_.Select(1, {5});
  ASSERT_EQ(StartSlideShow(context_, 0), 0);
  EXPECT_EQ(app_.ShowSlideIndex(), 5);
  EXPECT_EQ(app_.ForegroundRequests(), 1);
  EXPECT_EQ(GetSlideShowingStatus(context_), 1);
  EXPECT_EQ(GetCurrentSlideIndex(context_), 5);
  EXPECT_EQ(NextSlide(context_), 6);
  EXPECT_EQ(NextSlide(context_), 7);
  EXPECT_EQ(PrevSlide(context_), 6);
  EXPECT_EQ(JumpToLastSlide(context_), 12);
  EXPECT_EQ(JumpToFirstSlide(context_), 1);
  EXPECT_EQ(JumpToSlide(context_, 9), 0);
  EXPECT_EQ(app_.ShowSlideIndex(), 9);
  EXPECT_EQ(StopSlideShow(context_), 0);
  EXPECT_FALSE(app_.ShowRunning());
  EXPECT_EQ(GetSlideShowingStatus(context_), 2);
}

struct StartCase {
  const char* name;
  int slideArgument;
  int selectionType;
  std::vector<int> selected;
  int expectedSlide;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartSlideTest : public ShowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSlideTest, ChoosesTheStartSlide) {
  const StartCase& c = GetParam();
  app_.Select(c.selectionType, c.selected);
  ASSERT_EQ(StartSlideShow(context_, c.slideArgument), 0);
  EXPECT_EQ(app_.ShowSlideIndex(), c.expectedSlide);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, StartSlideTest,
    ::testing::Values(StartCase{"GivenSlideWins", 4, 1, {7}, 4},
                      StartCase{"OneSelectedSlide", 0, 1, {7}, 7},
                      StartCase{"SeveralSelectedSlides", -1, 1, {7, 8}, 1},
                      StartCase{"NothingSelected", 0, 0, {}, 1},
                      StartCase{"ShapesOnASlide", 0, 2, {3}, 3},
                      StartCase{"TextOnASlide", 0, 3, {10}, 10}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST_F(ShowTest, WithoutARunningShowJumpSaysUnopenAndStepsSayNotRunning) {
  EXPECT_EQ(JumpToSlide(context_, 3), -2);
  EXPECT_EQ(NextSlide(context_), -4);
  EXPECT_EQ(JumpToFirstSlide(context_), -4);
  EXPECT_EQ(SetSlideShowViewState(context_, 3), -4);
  EXPECT_EQ(GetSlideShowViewPointerType(context_), -4);
  EXPECT_EQ(ActiveSlideShowWindow(context_), -4);
  EXPECT_EQ(StopSlideShow(context_), 0);
}

TEST_F(ShowTest, AJumpTheApplicationRefusesIsReportedAsAFailure) {
  ASSERT_EQ(StartSlideShow(context_, 2), 0);
  app_.FailNextCall(2021, platform::automation::hresult::kFail);  // SlideShowView.GotoSlide
  EXPECT_EQ(JumpToSlide(context_, 6), -3);
  EXPECT_EQ(app_.ShowSlideIndex(), 2);
}

TEST_F(ShowTest, ABusyApplicationFailsTheShowCallsBeforeItsEventsToldOfTheShow) {
  ASSERT_EQ(StartSlideShow(context_, 2), 0);
  app_.WaitForEvents();  // no event of this show is left to arrive after the reset
  ResetContext(context_);  // the binding goes, and with it what the events told of the show
  ASSERT_EQ(GetSlideCount(context_), 12);
  app_.SetBusy(true);
  const struct {
    const char* name;
    int (*call)(SlidaraContext*);
  } cases[] = {
      {"GetSlideShowingStatus", GetSlideShowingStatus},
      {"GetCurrentSlideIndex", GetCurrentSlideIndex},
      {"NextSlide", NextSlide},
      {"JumpToSlide", [](SlidaraContext* context) { return JumpToSlide(context, 5); }},
      {"SetSlideShowViewState", [](SlidaraContext* context) { return SetSlideShowViewState(context, 3); }},
      {"ActiveSlideShowWindow", ActiveSlideShowWindow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(context_), -3) << c.name << ": a busy application is not one without a show";
  }
  app_.SetBusy(false);
  EXPECT_EQ(GetCurrentSlideIndex(context_), 2);
  EXPECT_EQ(app_.ViewState(), 1);
}

TEST_F(ShowTest, BlackScreenIsLeftByAnotherStateOrAnotherStart) {
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  EXPECT_EQ(SetSlideShowViewState(context_, 1), 0);  // not black: nothing to do
  EXPECT_EQ(app_.ViewState(), 1);
  ASSERT_EQ(SetSlideShowViewState(context_, 3), 0);
  EXPECT_EQ(GetSlideShowViewState(context_), 3);
  EXPECT_EQ(SetSlideShowViewState(context_, 1), 0);
  EXPECT_EQ(app_.ViewState(), 1);
  ASSERT_EQ(SetSlideShowViewState(context_, 3), 0);
  EXPECT_EQ(StartSlideShow(context_, 1), 0);
  EXPECT_EQ(app_.ViewState(), 1);
  EXPECT_TRUE(app_.ShowRunning());
}

TEST_F(ShowTest, PointerTypeSwitchesBetweenPenAndArrow) {
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  EXPECT_EQ(GetSlideShowViewPointerType(context_), 1);
  EXPECT_EQ(SwitchSlideShowViewPointerType(context_), 0);
  EXPECT_EQ(GetSlideShowViewPointerType(context_), 2);
  EXPECT_EQ(SwitchSlideShowViewPointerType(context_), 0);
  EXPECT_EQ(GetSlideShowViewPointerType(context_), 1);
  EXPECT_EQ(SetSlideShowViewPointerType(context_, 2), 0);
  EXPECT_EQ(GetSlideShowViewPointerType(context_), 2);
  EXPECT_EQ(DrawLine(context_, 0, 0, 720, 540), 0);
  EXPECT_EQ(ActiveSlideShowWindow(context_), 0);
}

TEST_F(ShowTest, SwitchSlideRectWidensToTheScreenAndBack) {
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  ASSERT_EQ(SwitchSlideRect(context_), 0);
  EXPECT_FLOAT_EQ(app_.ActiveSlideWidth(), 960.0f);
  EXPECT_FLOAT_EQ(app_.ActiveSlideHeight(), 540.0f);
  EXPECT_TRUE(app_.ShowRunning());
  ASSERT_EQ(SwitchSlideRect(context_), 0);
  EXPECT_FLOAT_EQ(app_.ActiveSlideWidth(), 720.0f);
  EXPECT_FLOAT_EQ(app_.ActiveSlideHeight(), 540.0f);
}

struct RangeCase {
  const char* name;
  int rangeType;
  int start;
  int end;
  int firstSlideNumber;
  std::u16string showName;
  int expectedResult;
  int expectedSize;
  std::vector<int> expectedArray;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class SettingsTest : public SlidaraFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SettingsTest, ReportsTheShowRange) {
  const RangeCase& c = GetParam();
  FakeDeck deck = TwelveSlides();
  deck.rangeType = c.rangeType;
  deck.startingSlide = c.start;
  deck.endingSlide = c.end;
  deck.firstSlideNumber = c.firstSlideNumber;
  deck.slideShowName = c.showName;
  deck.namedShows = {{u"Short", {2, 4}}, {u"Review", {9, 3, 5}}};
  app_.OpenDeck(deck);
  int rangeType = 0;
  int size = 0;
  std::vector<int> array(4, -7);
  EXPECT_EQ(GetSlideShowSettingInfo(context_, &rangeType, &size, array.data()), c.expectedResult);
  EXPECT_EQ(rangeType, c.rangeType);
  if (c.expectedResult != 0) return;
  EXPECT_EQ(size, c.expectedSize);
  array.resize(size);
  EXPECT_EQ(array, c.expectedArray);
  int sizeOnly = 0;
  EXPECT_EQ(GetSlideShowSettingInfo(context_, &rangeType, &sizeOnly, nullptr), 0);
  EXPECT_EQ(sizeOnly, c.expectedSize);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SettingsTest,
    ::testing::Values(RangeCase{"AllSlides", 1, 1, 12, 1, u"", 0, 2, {1, 12}},
                      RangeCase{"AllSlidesNumberedFromZero", 1, 1, 12, 0, u"", 0, 2, {0, 11}},
                      RangeCase{"SlideRange", 2, 3, 8, 1, u"", 0, 2, {3, 8}},
                      RangeCase{"NamedShow", 3, 1, 12, 1, u"Review", 0, 3, {9, 3, 5}},
                      RangeCase{"NamedShowNumberedFromTen", 3, 1, 12, 10, u"Review", 0, 3, {18, 12, 14}},
                      RangeCase{"NamedShowNamesAreCaseSensitive", 3, 1, 12, 1, u"review", -3, 0, {}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST_F(SettingsTest, ANamedShowRunsItsOwnSlides) {
  FakeDeck deck = TwelveSlides();
  deck.rangeType = 3;
  deck.slideShowName = u"Review";
  deck.namedShows = {{u"Review", {9, 3, 5}}};
  app_.OpenDeck(deck);
  ASSERT_EQ(StartSlideShow(context_, 9), 0);
  EXPECT_EQ(NextSlide(context_), 2);
  EXPECT_EQ(app_.ShowSlideIndex(), 3);
}

}  // namespace
