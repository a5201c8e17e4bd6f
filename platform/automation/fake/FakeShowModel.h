#pragma once

#include <memory>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

struct FakeAppState;

// The fake application's object and the objects around the running slide show and the editing
// window: presentations, slide-show windows and view, the selection. Server thread only.
class FakeShowModel {
 public:
  static DispatchPtr Application(const std::shared_ptr<FakeAppState>& state);
  static DispatchPtr SlideShowWindow(const std::shared_ptr<FakeAppState>& state);

 private:
  static DispatchPtr View(const std::shared_ptr<FakeAppState>& state);
  static DispatchPtr DocumentWindow(const std::shared_ptr<FakeAppState>& state);
  static DispatchPtr SlideRange(const std::shared_ptr<FakeAppState>& state);
};

}  // namespace platform::automation
