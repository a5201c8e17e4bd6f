#pragma once

#include <QString>

// The short notice in the lower right corner of the screen. Not built yet: every operation logs
// "not available". GUI thread only.
class PopUpMessage {
 public:
  explicit PopUpMessage(const QString& message);
  // Shows the notice and returns when it has gone.
  int exec();
};
