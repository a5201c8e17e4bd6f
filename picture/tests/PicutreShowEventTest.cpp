#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/VXINotificationObserver.h"
#include "picture/show/PicutreShowEventClass.h"

namespace {

// Observers stay with the process-wide centre for good: this one lives as long.
class PenPosts : public VXINotificationObserver {
 public:
  static PenPosts& Instance() {
    static PenPosts* const posts = [] {
      auto* made = new PenPosts();
      for (const char* name : {kZLAnnotationPenDown, kZLAnnotationPenMove, kZLAnnotationPenUp}) {
        NotificationCenter::Instance()->AddObserver(name, made);
      }
      return made;
    }();
    return *posts;
  }

  void OnNotification(const std::string& name, void* object) override {
    seen.emplace_back(name, *static_cast<const uint32_t*>(object));
  }

  std::vector<std::pair<std::string, uint32_t>> seen;
};

TEST(PicutreShowEventTest, TellsThePhoneAndPostsTheLocalPen) {
  std::vector<std::pair<int, int>> notices;
  PicutreShowEventClass events([&](int cmd, int position) { notices.emplace_back(cmd, position); });
  events.OnFullPictureOpened(4);
  events.OnFullPictureClosed();
  events.OnPictureShowClosed();
  EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{24, 4}, {22, 0}, {23, 0}}));

  PenPosts& posts = PenPosts::Instance();
  posts.seen.clear();
  const int x = 65535;
  const int y = 1;
  const int far = 0x12345;
  events.OnPenDown(&x, &y);
  events.OnPenMove(&y, &x);
  events.OnPenUp(&far, &far);
  const std::vector<std::pair<std::string, uint32_t>> expected{
      {kZLAnnotationPenDown, 0x0001FFFFu}, {kZLAnnotationPenMove, 0xFFFF0001u}, {kZLAnnotationPenUp, 0x23452345u}};
  EXPECT_EQ(posts.seen, expected);
}

}  // namespace
