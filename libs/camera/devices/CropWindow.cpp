#include "libs/camera/devices/CropWindow.h"

#include "libs/camera/LastError.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/ExtensionUnit.h"
#include "libs/camera/devices/PacketChannel.h"
#include "platform/log/Log.h"

namespace {

uint16_t CropWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

}  // namespace

CropWindow CropWindow::FromAnswer(const uint8_t* answer, std::size_t length, bool still) {
  CropWindow window;
  const std::size_t size = still ? 10 : 14;
  if (answer == nullptr || length < size) return window;
  window.width = CropWord(answer);
  window.height = CropWord(answer + 2);
  const uint8_t* rest = answer + 4;
  if (!still) {
    window.x = CropWord(answer + 4);
    window.y = CropWord(answer + 6);
    rest = answer + 8;
  }
  window.scaleX = rest[0];
  window.scaleY = rest[1];
  window.enabled = rest[4] != 0;
  // A camera's answer is not trusted to make sense: an offset past the window or a zero scale
  // makes an empty picture, large scales one no buffer should be made for.
  if (window.enabled && (window.x >= window.width || window.y >= window.height || window.scaleX == 0 ||
                         window.scaleY == 0 || window.CroppedWidth() > kLargestSide ||
                         window.CroppedHeight() > kLargestSide)) {
    CLOG(WARNING) << "the camera's crop window " << window.width << "x" << window.height << " at " << window.x << ","
                  << window.y << " scaled " << int{window.scaleX} << "x" << int{window.scaleY}
                  << " crops to nothing; taken as disabled";
    window.enabled = false;
  }
  return window;
}

ResolutionRecord CropWindow::Uncropped(const ResolutionRecord& record) const {
  ResolutionRecord camera = record;
  if (CropsTo(record.width, record.height)) {
    camera.width = width;
    camera.height = height;
  }
  return camera;
}

bool CropWindow::Read(const DeviceTable::Slot& slot, bool still, CropWindow& window) {
  ExtensionUnit unit(ActiveBackend::Get(), slot.device, slot.context);
  PacketChannel channel(unit);
  const uint16_t error = LastError::Get();
  bool read = false;
  for (const bool stillWindow : {true, false}) {
    if (stillWindow && !still) continue;
    PacketChannel::Packet packet = PacketChannel::Command(0x02, stillWindow ? 0xC1 : 0xC3);
    if (channel.Exchange(packet)) {
      window = FromAnswer(packet.data(), PacketChannel::kAnswerSize, stillWindow);
      read = true;
      break;
    }
  }
  LastError::Set(error);
  return read;
}
