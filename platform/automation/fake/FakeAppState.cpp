#include "platform/automation/fake/FakeAppState.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/EventConnectionPoint.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

FakeAppState::OpenDeck& FakeAppState::Deck(int id) {
  for (OpenDeck& open : decks) {
    if (open.id == id) return open;
  }
  throw AutomationError::DispatchFault(hresult::kFail, u"Object does not exist.");
}

FakeAppState::OpenDeck* FakeAppState::Active() { return decks.empty() ? nullptr : &decks.back(); }

void FakeAppState::CheckInjectedFailure(int32_t dispid) {
  auto it = failNext.find(dispid);
  if (it == failNext.end()) return;
  int32_t code = it->second;
  failNext.erase(it);
  throw AutomationError::DispatchFault(code, u"The operation failed.");
}

void FakeAppState::StartShow(int deckId, const std::vector<int>& slideIndexes) {
  show = Show{};
  show.running = true;
  show.deckId = deckId;
  show.slideIndexes = slideIndexes;
  show.position = slideIndexes.empty() ? 0 : 1;
  if (events) events->Fire(ppt::kEventSlideShowBegin);
}

void FakeAppState::MoveShowTo(int position) {
  if (position < 1 || position > static_cast<int>(show.slideIndexes.size())) return;
  show.position = position;
  show.viewState = 1;
  if (events) events->Fire(ppt::kEventSlideShowNextSlide);
}

void FakeAppState::EndShow() {
  if (!show.running) return;
  show = Show{};
  if (events) events->Fire(ppt::kEventSlideShowEnd);
}

}  // namespace platform::automation
