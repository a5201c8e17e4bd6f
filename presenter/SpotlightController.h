#pragma once

// The spotlight window of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<SpotlightController>::Instance; any thread.
class SpotlightController {
 public:
  void CloseSpotlight();
};
