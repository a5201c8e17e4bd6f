#include <cstring>
#include <string>

#include "libs/slidara/tests/SlidaraFixture.h"
#include "platform/automation/HResult.h"

namespace {

using BindingTest = SlidaraFixture;

TEST_F(BindingTest, WithoutTheApplicationInstalledEachOperationGivesItsOwnCode) {
  app_.Uninstall();
  EXPECT_EQ(StartSlideShow(context_, 1), -2);
  EXPECT_EQ(GetSlideShowingStatus(context_), -2);  // nothing to try again: no presentation program
  EXPECT_EQ(NextSlide(context_), -4);
  EXPECT_EQ(PrevSlide(context_), -4);
  EXPECT_EQ(JumpToSlide(context_, 2), -2);
  EXPECT_EQ(GetCurrentSlideIndex(context_), -4);
  EXPECT_EQ(GetSlideCount(context_), -2);
  EXPECT_FALSE(CheckOpenStatus(context_));
  EXPECT_FALSE(app_.IsRunning());
}

TEST_F(BindingTest, WithNoPresentationOpenTheOperationsReportUnopen) {
  app_.OpenDeck(TwelveSlides());
  ASSERT_EQ(GetSlideCount(context_), 12);
  ASSERT_EQ(ClosePresentation(context_), 0);
  EXPECT_FALSE(CheckOpenStatus(context_));
  EXPECT_EQ(GetSlideCount(context_), -2);
  EXPECT_EQ(GetFirstSlideNumber(context_), -2);
  EXPECT_EQ(StartSlideShow(context_, 1), -2);
  EXPECT_EQ(GetSlideShowingStatus(context_), -2);
  EXPECT_EQ(NextSlide(context_), -4);
  EXPECT_EQ(JumpToSlide(context_, 1), -2);
}

TEST_F(BindingTest, AKilledApplicationFailsTheNextCallAndTheCallAfterRebinds) {
  app_.OpenDeck(TwelveSlides());
  ASSERT_EQ(GetSlideCount(context_), 12);
  app_.Kill();
  app_.OpenDeck(TwelveSlides());  // the user starts it again
  EXPECT_EQ(GetSlideCount(context_), -3);
  EXPECT_EQ(GetSlideCount(context_), 12);
  EXPECT_EQ(app_.StartCount(), 2);
}

TEST_F(BindingTest, PollingTheOpenStatusGetsPastAKilledApplication) {
  app_.OpenDeck(TwelveSlides());
  ASSERT_TRUE(CheckOpenStatus(context_));
  app_.Kill();
  app_.OpenDeck(TwelveSlides());
  EXPECT_FALSE(CheckOpenStatus(context_));
  EXPECT_TRUE(CheckOpenStatus(context_));
  app_.Kill();
  app_.OpenDeck(TwelveSlides());
  EXPECT_EQ(GetFirstSlideNumber(context_), -3);
  EXPECT_EQ(GetFirstSlideNumber(context_), 1);
}

TEST_F(BindingTest, ABusyApplicationFailsTheCallAndKeepsTheBinding) {
  app_.OpenDeck(TwelveSlides());
  ASSERT_EQ(GetSlideCount(context_), 12);
  app_.SetBusy(true);
  EXPECT_EQ(GetSlideCount(context_), -3);
  app_.SetBusy(false);
  EXPECT_EQ(GetSlideCount(context_), 12);
  EXPECT_EQ(app_.StartCount(), 1);
}

TEST_F(BindingTest, ResetContextMakesTheNextCallBindAfresh) {
  app_.OpenDeck(TwelveSlides());
  ASSERT_TRUE(CheckOpenStatus(context_));
  ResetContext(context_);
  ResetContext(nullptr);
  DestoryContext(nullptr);
  EXPECT_EQ(GetFirstSlideNumber(context_), 1);
}

TEST_F(BindingTest, NullArgumentsAreRefused) {
  double side = 0;
  char text[64];
  int range = 0;
  EXPECT_EQ(GetSlideCount(nullptr), -1);
  EXPECT_FALSE(CheckOpenStatus(nullptr));
  EXPECT_EQ(GetFirstSlideNumber(nullptr), -1);
  EXPECT_EQ(StartSlideShow(nullptr, 1), -1);
  EXPECT_EQ(GetSlideWidth(context_, nullptr), -1);
  EXPECT_EQ(GetSlideHeight(nullptr, &side), -1);
  EXPECT_EQ(GetFileName(context_, nullptr, 64), -1);
  EXPECT_EQ(GetFullFileName(nullptr, text, sizeof text), -1);
  EXPECT_EQ(GetSlideShowSettingInfo(context_, &range, nullptr, nullptr), -1);
  EXPECT_EQ(GetSlideComment(context_, -1, 1, nullptr, 0), -1);
}

TEST_F(BindingTest, TextExportsNeverWritePastTheCallersBuffer) {
  app_.OpenDeck(TwelveSlides());
  const std::string name = "geometry lesson.pptx";
  char exact[21];
  EXPECT_EQ(GetFileName(context_, exact, sizeof exact), static_cast<int>(name.size() + 1));
  EXPECT_EQ(std::string(exact), name);

  char small[21];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(GetFileName(context_, small, 20), -1);
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(GetFullFileName(context_, small, sizeof small), -1);

  char full[64];
  EXPECT_EQ(GetFullFileName(context_, full, sizeof full), 28);
  EXPECT_EQ(std::string(full), "/decks/geometry lesson.pptx");
}

TEST_F(BindingTest, PresentationFacts) {
  platform::automation::FakeDeck deck = TwelveSlides();
  deck.firstSlideNumber = 0;
  deck.comments[2] = {u"first", u"résumé"};
  app_.OpenDeck(deck);
  double width = 0;
  double height = 0;
  EXPECT_EQ(GetSlideWidth(context_, &width), 0);
  EXPECT_EQ(GetSlideHeight(context_, &height), 0);
  EXPECT_EQ(width, 720.0);
  EXPECT_EQ(height, 540.0);
  EXPECT_EQ(GetFirstSlideNumber(context_), 0);
  EXPECT_EQ(GetIsPresentationSaved(context_), 1);
  app_.MarkModified();
  EXPECT_EQ(GetIsPresentationSaved(context_), 0);

  char comment[16];
  EXPECT_EQ(GetSlideComment(context_, 2, 2, comment, sizeof comment), 6);
  EXPECT_EQ(std::string(comment), "résumé");
  EXPECT_EQ(GetSlideComment(context_, 2, 1, nullptr, 0), 5);
  EXPECT_EQ(GetSlideComment(context_, 2, 2, comment, 7), -1);  // needs 9 bytes: 8 of UTF-8 and the terminator
  EXPECT_EQ(GetSlideComment(context_, 13, 1, nullptr, 0), -1);
  EXPECT_EQ(GetSlideComment(context_, 2, 3, nullptr, 0), -1);
  EXPECT_EQ(GetSlideComment(context_, 0, 0, nullptr, 0), -3);
}

TEST_F(BindingTest, ADispatchErrorIsAFailureThatKeepsTheBinding) {
  app_.OpenDeck(TwelveSlides());
  ASSERT_EQ(GetSlideCount(context_), 12);
  app_.FailNextCall(2025, platform::automation::hresult::kFail);  // Presentation.Name
  char name[64];
  EXPECT_EQ(GetFileName(context_, name, sizeof name), -3);
  EXPECT_EQ(GetFileName(context_, name, sizeof name), 21);
  EXPECT_EQ(app_.StartCount(), 1);
}

}  // namespace
