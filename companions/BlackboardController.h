#pragma once

#include <QString>

// The board-camera controller. Not built yet: its creation logs "not available", and no camera is
// ever available. Reached through Singleton<BlackboardController>::Instance, first on the main thread.
class BlackboardController {
 public:
  BlackboardController();

  bool IsCameraAvailable() const { return false; }
  // The board camera's product name, the title of its message boxes.
  static QString WindowTitle() { return QStringLiteral("Boardora"); }
};
