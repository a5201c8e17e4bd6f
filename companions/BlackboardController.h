#pragma once

#include <QString>

#include <atomic>

// The board-camera controller. Not built yet: its creation logs "not available", and no camera is
// available unless a test says so. Reached through Singleton<BlackboardController>::Instance, first
// on the main thread.
class BlackboardController {
 public:
  BlackboardController();

  bool IsCameraAvailable() const { return cameraAvailableForTesting_; }
  static void SetCameraAvailableForTesting(bool available) { cameraAvailableForTesting_ = available; }
  // The board camera's product name, the title of its message boxes.
  static QString WindowTitle() { return QStringLiteral("Boardora"); }

 private:
  static inline std::atomic<bool> cameraAvailableForTesting_{false};
};
