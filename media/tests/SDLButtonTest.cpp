#include <gtest/gtest.h>

#include <vector>

#include "media/SDLButton.h"

namespace {

// A button at (6, 1128), 78 x 66, without pictures; events are synthetic.
constexpr SDL_Rect kRect{6, 1128, 78, 66};
constexpr SDL_Point kIn{40, 1160};
constexpr SDL_Point kOut{400, 400};

SDL_Event Motion(SDL_Point at) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = at.x;
  event.motion.y = at.y;
  return event;
}

SDL_Event Button(Uint32 type, SDL_Point at) {
  SDL_Event event{};
  event.type = type;
  event.button.x = at.x;
  event.button.y = at.y;
  event.button.button = SDL_BUTTON_LEFT;
  return event;
}

SDL_Event Down(SDL_Point at) { return Button(SDL_MOUSEBUTTONDOWN, at); }
SDL_Event Up(SDL_Point at) { return Button(SDL_MOUSEBUTTONUP, at); }

struct StateCase {
  const char* name;
  std::vector<SDL_Event> events;
  int expectState;
  int expectClicks;
  int expectRedraws;
};

class SDLButtonStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(SDLButtonStateTest, FollowsThePointer) {
  const StateCase& c = GetParam();
  int clicks = 0;
  int redraws = 0;
  SDLButton button(nullptr, kRect, 32, {}, [&] { ++clicks; }, [&] { ++redraws; });
  for (const SDL_Event& event : c.events) {
    button.HandleEvent(event);
  }
  EXPECT_EQ(button.state(), c.expectState);
  EXPECT_EQ(clicks, c.expectClicks);
  EXPECT_EQ(redraws, c.expectRedraws);
}

SDL_Event KeyDown() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  return event;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SDLButtonStateTest,
    ::testing::Values(
        StateCase{"PressAndReleaseInsideClicksOnce", {Motion(kIn), Down(kIn), Up(kIn)}, SDLButton::kHover, 1, 2},
        StateCase{"PressInsideMoveOutAndReleaseDoesNotClick",
                  {Down(kIn), Motion(kOut), Up(kOut)}, SDLButton::kNormal, 0, 2},
        StateCase{"PressOutsideMoveInAndReleaseDoesNotClick",
                  {Down(kOut), Motion(kIn), Up(kIn)}, SDLButton::kHover, 0, 1},
        StateCase{"MovingInsideWhilePressedStaysPressed",
                  {Down(kIn), Motion({kIn.x + 5, kIn.y}), Motion({kIn.x + 6, kIn.y})}, SDLButton::kPressed, 0, 1},
        StateCase{"HoverAndLeave", {Motion(kIn), Motion(kOut)}, SDLButton::kNormal, 0, 2},
        StateCase{"OtherEventsChangeNothing", {Down(kIn), KeyDown()}, SDLButton::kPressed, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  const char* name;
  SDL_Point at;
  bool inside;
};

class SDLButtonEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

// The button spans x 6 to 84 and y 1128 to 1194, all four edges included.
TEST_P(SDLButtonEdgeTest, APressAndReleaseClicksOnEveryEdgeAndNotJustOutside) {
  const EdgeCase& c = GetParam();
  int clicks = 0;
  SDLButton button(nullptr, kRect, 32, {}, [&] { ++clicks; }, nullptr);
  button.HandleEvent(Motion(c.at));
  EXPECT_EQ(button.state(), c.inside ? SDLButton::kHover : SDLButton::kNormal);
  button.HandleEvent(Down(c.at));
  EXPECT_EQ(button.state(), c.inside ? SDLButton::kPressed : SDLButton::kNormal);
  button.HandleEvent(Up(c.at));
  EXPECT_EQ(clicks, c.inside ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SDLButtonEdgeTest,
    ::testing::Values(EdgeCase{"LeftEdge", {6, 1160}, true}, EdgeCase{"JustLeftOfIt", {5, 1160}, false},
                      EdgeCase{"RightEdge", {84, 1160}, true}, EdgeCase{"JustRightOfIt", {85, 1160}, false},
                      EdgeCase{"TopEdge", {40, 1128}, true}, EdgeCase{"JustAboveIt", {40, 1127}, false},
                      EdgeCase{"BottomEdge", {40, 1194}, true}, EdgeCase{"JustBelowIt", {40, 1195}, false},
                      EdgeCase{"TopLeftCorner", {6, 1128}, true}, EdgeCase{"BottomRightCorner", {84, 1194}, true},
                      EdgeCase{"JustOutsideTheBottomRightCorner", {85, 1195}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SDLButtonTest, LayoutCentresTheIconAndKeepsItNearTheTop) {
  SDLButton button(nullptr, kRect, 32, {}, nullptr, nullptr);
  EXPECT_EQ(button.iconRect().x, 6 + 39 - 16);
  EXPECT_EQ(button.iconRect().y, 1128 + 8);
  EXPECT_EQ(button.iconRect().w, 32);
}

}  // namespace
