#pragma once

// Full-screen magnification of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<ScreenMagnifier>::Instance; any thread.
class ScreenMagnifier {
 public:
  void Start(float ratio);
  void Zoom(float ratio, int x, int y);
  void Stop();
  // Moves the magnified view by the phone's deltas; false when it did not move.
  bool MoveBy(int dx, int dy);
};
