#pragma once

// The board-camera controller. Not built yet: its creation logs "not available".
// Reached through Singleton<BlackboardController>::Instance, first on the main thread.
class BlackboardController {
 public:
  BlackboardController();
};
