#pragma once

// Slide-show events as the presentation library reports them. The caller owns its implementation
// through a shared pointer and registers a weak pointer; the calls come on the thread that
// delivers the application's events and must not block for long. The order of the virtual
// operations is part of the binary contract between the library and its caller.
class AbstractPPTCallbackInterface {
 public:
  virtual ~AbstractPPTCallbackInterface() = default;

  // Never called by the library.
  virtual void OnReservedHook() = 0;
  virtual void OnSlideShowBegin() = 0;
  virtual void OnSlideShowNextSlide() = 0;
  virtual void OnSlideShowEnd() = 0;
};
