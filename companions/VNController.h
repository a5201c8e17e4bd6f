#pragma once

#include <string>

// The link to the whiteboard program. Not built yet: every operation logs "not available".
// Reached through Singleton<VNController>::Instance; any thread.
class VNController {
 public:
  // Starts the link's I/O threads; it does not connect by itself.
  bool Start(int threadCount);
  bool Handshake();
  bool IsVNAvailable();
  bool InsertFile(const std::wstring& path);
  bool GenerateThumbnail(std::string& fileId, std::wstring& path, int width, int height, int firstSlide,
                         int lastSlide);
  void GetThumbnailPath(std::wstring& path);
};
