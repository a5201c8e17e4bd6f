#pragma once

// The laser pen of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<LaserPenController>::Instance; any thread.
class LaserPenController {
 public:
  void OpenLaserPen(int cursor);
  void SetCursor(int cursor);
  void CloseLaserPen();
};
