#pragma once

// The file transfer server on TCP 7995. Not built yet: every operation logs "not available".
// Owned by NetworkController; Init is called on its owner's thread.
class FileServer {
 public:
  // Starts the server; false while it is not available.
  bool Init(int threadCount);
};
