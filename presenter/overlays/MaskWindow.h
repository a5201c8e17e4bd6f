#pragma once

#include "presenter/overlays/WindowTemplate.h"

// The screen mask: an invisible topmost window over the whole primary screen, on a thread and X
// connection of its own, that takes every pointer event so that nothing below it can be clicked.
// It is an input-only window: it draws nothing, so it looks the same with or without a compositing
// manager, and one that starts or ends while the mask is up never shows it (a nearly transparent
// window would turn black the moment a compositor ends). Start and Close from any thread but the window thread.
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
  std::optional<uint32_t> GetBackgroundBrush() const override { return std::nullopt; }
  unsigned GetExStyle() const override { return kExStyleLayered | kExStyleTopmost; }
  unsigned GetStyle() const override { return kStylePopup | kStyleVisible; }
  bool IsInputOnly() const override { return true; }
  intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) override;
};
