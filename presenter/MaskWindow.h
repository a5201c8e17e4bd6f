#pragma once

#include "presenter/WindowTemplate.h"

// The screen mask: a practically invisible (alpha 1 of 255) topmost window over the whole primary
// screen, on a thread and X connection of its own, that takes every pointer event so that nothing
// below it can be clicked. Start and Close from any thread but the window thread.
class MaskWindow : public WindowTemplate {
 public:
  static constexpr char kClassName[] = "CORVANE_MASK";

  ~MaskWindow() override;

  // Puts the mask up and focuses it; returns once the window exists or could not be made.
  void Start();
  // Takes it down; returns when its thread has ended.
  void Close();

 protected:
  const char* GetWindowClassName() const override { return kClassName; }
  std::optional<uint32_t> GetBackgroundBrush() const override { return 0x01000000u; }
  unsigned GetExStyle() const override { return kExStyleLayered | kExStyleTopmost; }
  unsigned GetStyle() const override { return kStylePopup | kStyleVisible; }
  intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) override;
};
