#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/automation/fake/FakeDeck.h"

namespace platform::automation {

class EventConnectionPoint;

// Everything one running instance of the fake presentation application knows. Touched only on
// the instance's server thread.
struct FakeAppState {
  struct OpenDeck {
    int id = 0;
    FakeDeck deck;
  };

  struct Show {
    bool running = false;
    int deckId = 0;
    std::vector<int> slideIndexes;  // the slides of the running show, in order
    int position = 0;               // 1-based in slideIndexes
    int viewState = 1;              // 1 running, 3 black screen
    int pointerType = 1;            // 1 arrow, 2 pen
  };

  // Raises the "no such object" dispatch error when the deck has been closed.
  OpenDeck& Deck(int id);
  OpenDeck* Active();

  // The one-shot failure a test asked for on this member, raised as a dispatch error.
  void CheckInjectedFailure(int32_t dispid);

  void StartShow(int deckId, const std::vector<int>& slideIndexes);
  // Shows the slide at that 1-based position of the running show and fires the slide-change
  // event; a position outside the show does nothing.
  void MoveShowTo(int position);
  void EndShow();

  std::vector<OpenDeck> decks;  // the last one is the active presentation
  int nextDeckId = 1;
  int selectionType = 0;            // 0 nothing, 1 slides, 2 shapes, 3 text
  std::vector<int> selectedSlides;  // slide indexes of the selection
  Show show;
  std::map<int32_t, int32_t> failNext;  // dispid -> status code
  std::shared_ptr<EventConnectionPoint> events;
  // The next jump lands this long after its call returned (0: at once), through `landLater`,
  // which moves the show to that position on the server thread once the time is up.
  long long jumpDelayMs = 0;
  std::function<void(long long delayMs, int position)> landLater;
};

}  // namespace platform::automation
