#pragma once

// The screen mask of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<MaskWindowController>::Instance; any thread.
class MaskWindowController {
 public:
  void ShowMaskWindow();
  void CloseMaskWindow();
};
