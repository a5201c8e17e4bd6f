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

int VNController::GetVNType() {
  CLOG(WARNING) << "not available";
  return 0;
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

bool VNController::IsVN5() {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::GenerateFirstSlideThumbnail(std::string&, std::wstring&) {
  CLOG(WARNING) << "not available";
  return false;
}

std::string VNController::GetThumbnailFileId() {
  CLOG(WARNING) << "not available";
  return std::string();
}

bool VNController::QueryCurrentSlide(int&) {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::QuerySlideSum(int&) {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::QuerySize(int&, int&) {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::GoToSlideV5(int) {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::SendRequest41V5() {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::SendRequest42V5() {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::SendRequest73() {
  CLOG(WARNING) << "not available";
  return false;
}

bool VNController::SendRequest74() {
  CLOG(WARNING) << "not available";
  return false;
}
