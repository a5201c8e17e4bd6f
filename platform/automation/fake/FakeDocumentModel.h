#pragma once

#include <memory>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

struct FakeAppState;

// The fake application's objects of one presentation: the presentation, its slides, comments,
// page setup and slide-show settings. Each object finds its deck by id, so an object of a closed
// deck fails as a dispatch error. Server thread only.
class FakeDocumentModel {
 public:
  static DispatchPtr Presentation(const std::shared_ptr<FakeAppState>& state, int deckId);

  // The nth argument of a call, or a parameter-count error.
  static const Variant& Arg(const std::vector<Variant>& args, size_t index);

 private:
  static DispatchPtr Slides(const std::shared_ptr<FakeAppState>& state, int deckId);
  static DispatchPtr Slide(const std::shared_ptr<FakeAppState>& state, int deckId, int index);
  static DispatchPtr Comments(const std::shared_ptr<FakeAppState>& state, int deckId, int index);
  static DispatchPtr PageSetup(const std::shared_ptr<FakeAppState>& state, int deckId);
  static DispatchPtr Settings(const std::shared_ptr<FakeAppState>& state, int deckId);
  static DispatchPtr NamedShows(const std::shared_ptr<FakeAppState>& state, int deckId);
  static std::vector<int> ShowSlides(FakeAppState& state, int deckId);
  static void Export(FakeAppState& state, int deckId, int index, const std::vector<Variant>& args);
};

}  // namespace platform::automation
