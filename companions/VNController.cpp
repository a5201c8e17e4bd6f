#include "companions/VNController.h"

#include "platform/log/Log.h"

bool VNController::Start(int threadCount) {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::Handshake() {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::IsVNAvailable() {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::InsertFile(const std::wstring& path) {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::GenerateThumbnail(std::string& fileId, std::wstring& path, int width, int height, int firstSlide,
                                     int lastSlide) {
  CLOG(WARNING) << "not available";
  return false;
}

void VNController::GetThumbnailPath(std::wstring& path) { CLOG(WARNING) << "not available"; }
