#pragma once

// The link to the maker's document-camera program. Not built yet: every operation logs
// "not available". Reached through Singleton<VeskCameraController>::Instance; any thread.
class VeskCameraController {
 public:
  // Starts the link's I/O threads.
  bool Start(int threadCount);
};
