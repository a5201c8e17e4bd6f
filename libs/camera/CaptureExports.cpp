// The capture state machine, the preview stream's callbacks and its frame ring. Recording, the
// video window, resolutions and audio are not built yet: those exports fail with 0x5001.

#include <cstring>
#include <mutex>
#include <string>

#include "libs/camera/ActiveBackend.h"
#include "libs/camera/CameraLock.h"
#include "libs/camera/CaptureStates.h"
#include "libs/camera/DeviceTable.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/RecordText.h"
#include "platform/log/Log.h"

namespace {

using Status = CaptureStates::Status;

int NotAvailable() {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
  return 0;
}

int Fail(uint16_t code) {
  LastError::Set(code);
  return 0;
}

CaptureStates::State* StateOf(const DeviceRecord* device) {
  return device == nullptr ? nullptr : CaptureStates::Instance().Find(RecordText::Read(device->devicePath));
}

// The device's first format, which it streams unless told otherwise.
bool DefaultFormat(const std::string& key, CameraBackend::VideoFormat& format) {
  const auto formats = ActiveBackend::Get().Formats(key);
  if (formats.empty()) return false;
  format = formats[0];
  return true;
}

int StartPreview(CaptureStates::State& state) {
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(RecordText::Read(state.record.devicePath));
  CameraBackend::VideoFormat format;
  if (slot == nullptr || !DefaultFormat(slot->device, format)) return Fail(RQTCAM_ERR_PREVIEW_STREAM);
  const bool toRgb24 = state.grabberFormat == 0;
  if (!toRgb24 && state.grabberFormat != format.formatCode) {
    CLOG(WARNING) << "the grabber's format " << state.grabberFormat << " is not the camera's " << format.formatCode;
    return Fail(RQTCAM_ERR_PREVIEW_STREAM);
  }
  auto stream = ActiveBackend::Get().StartStream(slot->device, format);
  if (!stream) return Fail(RQTCAM_ERR_PREVIEW_STREAM);
  state.preview = CaptureStream::Start(std::move(stream), format, toRgb24, state.ringEnabled,
                                       state.callbacks[CaptureStates::kPreview]);
  if (!state.preview) return Fail(RQTCAM_ERR_RING_MEMORY);
  state.status = Status::Previewing;
  LastError::Set(RQTCAM_OK);
  CLOG(INFO) << "previews " << format.width << "x" << format.height << " format " << format.formatCode;
  return 1;
}

int StopCapture(CaptureStates::State& state) {
  state.preview.reset();
  state.status = Status::Idle;
  return 1;
}

// The frame ring of a preview the host may read, or null with the reason set.
FrameRing* ReadableRing(const DeviceRecord* device, CaptureStates::State*& state) {
  state = StateOf(device);
  if (state == nullptr || !state->preview) {
    LastError::Set(RQTCAM_ERR_NO_PREVIEW_STREAM);
    return nullptr;
  }
  if (state->status != Status::Previewing) {
    LastError::Set(RQTCAM_ERR_NOT_PREVIEWING);
    return nullptr;
  }
  return state->preview->Ring();
}

}  // namespace

uint16_t RQTCam_GetResolutionList(const DeviceRecord*, ResolutionRecord*, uint16_t, uint16_t) {
  return static_cast<uint16_t>(NotAvailable());
}
int RQTCam_SetResolution(const DeviceRecord*, ResolutionRecord, uint16_t) { return NotAvailable(); }

int RQTCam_AddVideoDataFilter(const DeviceRecord* device, const VideoDataFilter* filter) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr || filter == nullptr || filter->callback == nullptr) return Fail(RQTCAM_ERR_BAD_ARGUMENT);
  for (int stream : {CaptureStates::kPreview, CaptureStates::kRecord, CaptureStates::kStill}) {
    if ((filter->streamFlags & (1u << stream)) != 0 && !state->callbacks[stream]->Add(filter->callback)) {
      return Fail(RQTCAM_ERR_CALLBACKS_FULL);
    }
  }
  return 1;
}

int RQTCam_CaptureControl(const DeviceRecord* device, uint16_t command) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (command < 1 || command > 6) return Fail(RQTCAM_ERR_BAD_ARGUMENT);
  if (state == nullptr) return 0;
  const Status status = state->status;
  switch (command) {
    case 1:
      if (status == Status::Idle) return StartPreview(*state);
      if (status == Status::Hidden) state->status = Status::Previewing;
      return status == Status::Recording ? 0 : 1;
    case 2:
      if (status == Status::Idle) return NotAvailable();
      return status == Status::Recording ? 1 : 0;
    case 3:
      return status == Status::Recording ? NotAvailable() : 0;
    case 4:
      return StopCapture(*state);
    case 5:
    case 6: {
      const Status from = command == 5 ? Status::Previewing : Status::Hidden;
      if (status != from) return 0;
      state->status = command == 5 ? Status::Hidden : Status::Previewing;
      return 1;
    }
  }
  return 0;
}

int RQTCam_SetFrameCaptureParam(const DeviceRecord* device, const FrameCaptureSettings* settings) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (settings == nullptr) return Fail(RQTCAM_ERR_BAD_ARGUMENT);
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr) return Fail(RQTCAM_ERR_NOT_OPEN);
  if (state->status != Status::Idle) return Fail(RQTCAM_ERR_CAPTURE_BUSY);
  if (settings->format >= 3) return Fail(RQTCAM_ERR_BAD_ARGUMENT);
  state->grabberFormat = settings->enabled != 0 ? static_cast<uint16_t>(settings->format) : 0;
  state->ringEnabled = settings->enabled != 0;
  LastError::Set(RQTCAM_OK);
  return 1;
}

uint8_t* RQTCam_GetFrame(const DeviceRecord* device, FrameInfo* info, uint32_t* length, FrameBitmapHeaders* headers) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = nullptr;
  FrameRing* ring = ReadableRing(device, state);
  if (ring == nullptr) {
    if (state != nullptr && state->preview && state->status == Status::Previewing) {
      LastError::Set(RQTCAM_ERR_NO_FRAME);
    }
    return nullptr;
  }
  std::size_t taken = 0;
  const uint8_t* frame = ring->Take(taken);
  if (frame == nullptr) {
    LastError::Set(RQTCAM_ERR_NO_FRAME);
    return nullptr;
  }
  if (length != nullptr) *length = static_cast<uint32_t>(taken);
  if (info != nullptr) *info = state->preview->Info();
  if (headers != nullptr) {
    state->infoHeader = state->preview->Header();
    const uint32_t infoLength = sizeof(BitmapInfoHeader);
    const uint32_t fileSize = infoLength + static_cast<uint32_t>(taken) + 14, offset = infoLength + 14;
    state->fileHeader = {'B', 'M'};
    std::memcpy(&state->fileHeader[2], &fileSize, 4);
    std::memcpy(&state->fileHeader[10], &offset, 4);
    headers->fileHeader = state->fileHeader.data();
    headers->infoHeader = reinterpret_cast<const uint8_t*>(&state->infoHeader);
    headers->infoHeaderLength = infoLength;
  }
  return const_cast<uint8_t*>(frame);
}

int RQTCam_ReleaseFrame(const DeviceRecord* device) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = nullptr;
  FrameRing* ring = ReadableRing(device, state);
  return ring != nullptr && ring->Release() ? 1 : 0;
}

int RQTCam_SetDispParam(const DeviceRecord*, const DisplaySettings*) { return NotAvailable(); }
int RQTCam_VideoWinMove(const DeviceRecord*, uint16_t, int32_t) { return NotAvailable(); }
int RQTCam_GetVideoWinOffset(const DeviceRecord*, int32_t*, int32_t*) { return NotAvailable(); }
int RQTCam_GetMediaEvent(const DeviceRecord*, int32_t*, int32_t*, int32_t*) { return NotAvailable(); }
int RQTCam_CheckVideoDeviceObj(const DeviceRecord*, void*) { return NotAvailable(); }
int RQTCam_SetRecordParam(const DeviceRecord*, const RecordSettings*) { return NotAvailable(); }
uint16_t RQTCam_GetAudioDeviceList(DeviceRecord*, uint16_t) { return static_cast<uint16_t>(NotAvailable()); }
int RQTCam_SetAudioDevice(const DeviceRecord*, const DeviceRecord*) { return NotAvailable(); }
int RQTCam_SetCaptureParam(const DeviceRecord*, const StillPhotoSettings*) { return NotAvailable(); }
int RQTCam_CapturePhoto(const DeviceRecord*) { return NotAvailable(); }
