#pragma once

#include <string>

// The link to the whiteboard program. Not built yet: every operation logs "not available" and
// fails. Reached through Singleton<VNController>::Instance; any thread.
class VNController {
 public:
  // Starts the link's I/O threads; it does not connect by itself.
  bool Start(int threadCount);
  bool Handshake();
  bool IsVNAvailable();
  bool IsVN5();
  // 0 without a whiteboard program, 1 for version 3, 2 for version 5.
  int GetVNType();
  bool InsertFile(const std::wstring& path);
  bool GenerateThumbnail(std::string& fileId, std::wstring& path, int width, int height, int firstSlide,
                         int lastSlide);
  bool GenerateFirstSlideThumbnail(std::string& fileId, std::wstring& path);
  void GetThumbnailPath(std::wstring& path);
  std::string GetThumbnailFileId();
  bool QueryCurrentSlide(int& slide);
  bool QuerySlideSum(int& count);
  bool QuerySize(int& width, int& height);
  bool GoToSlideV5(int slide);
  bool SendRequest41V5();
  bool SendRequest42V5();
  bool SendRequest73();
  bool SendRequest74();
};
