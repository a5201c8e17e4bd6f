#pragma once

// The link to the maker's whiteboard program. Not built yet: every operation logs "not available".
// Reached through Singleton<VNController>::Instance; any thread.
class VNController {
 public:
  bool Start(int threadCount);
};
