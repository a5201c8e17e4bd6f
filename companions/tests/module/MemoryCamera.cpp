// A camera library with one board camera that streams nothing and keeps its memory block in this
// process: the listing, opening and the memory's read and write work, every other call fails
// (FailingCameraCalls.cpp).
#include <cstring>
#include <mutex>

#include "libs/camera/RQTCam.h"

namespace {

constexpr uint32_t kWriteMemory = 0x1007;
constexpr uint32_t kReadMemory = 0x1008;
constexpr uint16_t kMemorySize = 3584;

std::mutex memoryCameraMutex;
uint8_t memoryCameraBlock[kMemorySize];

}  // namespace

RQTCAM_API int RQTCam_Init() { return 1; }

RQTCAM_API uint16_t RQTCam_GetDeviceList(DeviceRecord* list, uint16_t capacity) {
  if (capacity == 0) return 0;
  list[0] = DeviceRecord{};
  list[0].vendorId = 0x1BCF;
  list[0].productId = 1;
  std::strcpy(list[0].friendlyName, "板书相机");
  std::strcpy(list[0].devicePath, "memory-camera");
  return 1;
}

RQTCAM_API int RQTCam_OpenDevice(const DeviceRecord*, const OpenParams*) { return 1; }

RQTCAM_API int RQTCam_CloseDevice(const DeviceRecord*) { return 1; }

RQTCAM_API int RQTCam_DeviceIOCtrl(const DeviceRecord*, uint32_t code, void* in, uint32_t, void* out,
                                   uint32_t outSize, uint32_t* returned) {
  const auto* block = static_cast<const EepromBlock*>(in);
  if (block == nullptr || block->offset + block->length > kMemorySize) return 0;
  std::lock_guard<std::mutex> lock(memoryCameraMutex);
  if (code == kWriteMemory) {
    std::memcpy(memoryCameraBlock + block->offset, block->data, block->length);
  } else if (code == kReadMemory && out != nullptr && outSize >= block->length) {
    std::memcpy(out, memoryCameraBlock + block->offset, block->length);
  } else {
    return 0;
  }
  if (returned != nullptr) *returned = block->length;
  return 1;
}
