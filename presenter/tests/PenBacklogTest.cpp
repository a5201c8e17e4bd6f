#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presenter/annotation/PenBacklog.h"

namespace {

using Event = PenBacklog::Event;

// Sends `count` events of one kind on; the number that went on.
std::size_t AdmitMany(PenBacklog& backlog, Event event, std::size_t count) {
  std::size_t admitted = 0;
  for (std::size_t i = 0; i < count; ++i) {
    admitted += backlog.Admit(event) ? 1 : 0;
  }
  return admitted;
}

// A receiver that takes nothing: the backlog holds its most, strokes of a down and an up and, at
// the end, a stroke left open.
PenBacklog& Filled(PenBacklog& backlog) {
  for (std::size_t i = 0; i + 1 < PenBacklog::kMostWaiting; ++i) {
    backlog.Admit(i % 2 == 0 ? Event::kDown : Event::kUp);
  }
  backlog.Admit(Event::kDown);  // a press on a pen still down, whose stroke stays open
  return backlog;
}

TEST(PenBacklogTest, MovesThinOutWhileTheReceiverIsBehindButDownsAndUpsGoOn) {
  PenBacklog backlog;
  ASSERT_TRUE(backlog.Admit(Event::kDown));
  EXPECT_EQ(AdmitMany(backlog, Event::kMove, 1000), PenBacklog::kMovesWaiting - 1);
  EXPECT_TRUE(backlog.Admit(Event::kUp));
  EXPECT_TRUE(backlog.Admit(Event::kDown));
  EXPECT_EQ(backlog.Waiting(), PenBacklog::kMovesWaiting + 2);

  // What the receiver takes makes room for moves again, one each.
  backlog.Taken();
  backlog.Taken();
  backlog.Taken();
  EXPECT_EQ(AdmitMany(backlog, Event::kMove, 10), 1u);
}

TEST(PenBacklogTest, AtTheMostAStrokeIsDroppedWholeAndAnOpenStrokeStillEnds) {
  struct Case {
    const char* name;
    std::vector<Event> sent;
    std::string admitted;  // one letter an event: y went on, n dropped
  } cases[] = {
      {"the open stroke's up goes on", {Event::kUp}, "y"},
      {"a new stroke goes whole", {Event::kUp, Event::kDown, Event::kMove, Event::kUp}, "ynnn"},
      {"after a dropped stroke the next down is asked again",
       {Event::kUp, Event::kDown, Event::kUp, Event::kDown}, "ynnn"},
      {"an up without a stroke would begin one", {Event::kUp, Event::kUp}, "yn"},
  };
  for (const Case& c : cases) {
    PenBacklog backlog;
    ASSERT_EQ(Filled(backlog).Waiting(), PenBacklog::kMostWaiting);
    std::string admitted;
    for (const Event event : c.sent) {
      admitted += backlog.Admit(event) ? 'y' : 'n';
    }
    EXPECT_EQ(admitted, c.admitted) << c.name;
    EXPECT_LE(backlog.Waiting(), PenBacklog::kMostWaiting + 1) << c.name;
  }
}

TEST(PenBacklogTest, AStrokeAfterTheReceiverCaughtUpOrWasReplacedGoesWhole) {
  for (const bool replaced : {false, true}) {
    PenBacklog backlog;
    Filled(backlog).Admit(Event::kUp);
    if (replaced) {
      backlog.Reset();
    } else {
      while (backlog.Waiting() > 0) {
        backlog.Taken();
      }
    }
    EXPECT_TRUE(backlog.Admit(Event::kDown)) << replaced;
    EXPECT_EQ(AdmitMany(backlog, Event::kMove, 20), 20u) << replaced;
    EXPECT_TRUE(backlog.Admit(Event::kUp)) << replaced;
  }
}

}  // namespace
