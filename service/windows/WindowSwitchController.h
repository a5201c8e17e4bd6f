#pragma once

// Brings the next top-level window to the front for the phone's "switch window" command. Not
// available yet: each call is logged and does nothing. Command thread only.
class WindowSwitchController {
 public:
  // Made on first use, never destroyed.
  static WindowSwitchController* Instance();
  void Refresh();
  void SwitchToNext();
};
