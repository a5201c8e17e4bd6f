// The capture state machine, the resolutions, the preview stream's callbacks, its frame ring and
// its events, recordings and their settings, the still photos, and the video window.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "libs/camera/CameraLock.h"
#include "libs/camera/CaptureNames.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/RecordText.h"
#include "libs/camera/capture/CaptureStates.h"
#include "libs/camera/capture/VideoDisplay.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/CropWindow.h"
#include "libs/camera/devices/DeviceTable.h"
#include "libs/camera/image/PhotoWriter.h"
#include "libs/camera/recording/RecordPath.h"
#include "platform/log/Log.h"

namespace {

using Status = CaptureStates::Status;

CaptureStates::State* StateOf(const DeviceRecord* device) {
  return device == nullptr ? nullptr : CaptureStates::Instance().Find(RecordText::Read(device->devicePath));
}

bool Usable(const ResolutionRecord& record) {
  return record.width != 0 && record.height != 0 && record.bitCount != 0 && record.formatCode < 3;
}

// The device's format that `record` names, with its first frame interval; the device's first
// format for a zero record.
bool FormatFor(const std::string& key, const ResolutionRecord& record, CameraBackend::VideoFormat& format) {
  const auto formats = ActiveBackend::Get().Formats(key);
  if (!Usable(record)) {
    if (formats.empty()) return false;
    format = formats[0];
    return true;
  }
  for (const CameraBackend::VideoFormat& offer : formats) {
    if (offer.width == record.width && offer.height == record.height && offer.bitCount == record.bitCount &&
        offer.formatCode == record.formatCode) {
      format = offer;
      if (record.frameIntervals[0] != 0) format.frameIntervals = {record.frameIntervals[0]};
      return true;
    }
  }
  CLOG(WARNING) << "the camera has no " << record.width << "x" << record.height << " format " << record.formatCode;
  return false;
}

// The key of the open device the state belongs to, or empty.
std::string DeviceKey(const CaptureStates::State& state) {
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(RecordText::Read(state.record.devicePath));
  return slot == nullptr ? std::string() : slot->device;
}

int StopCapture(CaptureStates::State& state);

// A start that failed on the way: the capture stops again, the reason stays the last error.
int StopAfter(CaptureStates::State& state) {
  const uint16_t error = LastError::Get();
  StopCapture(state);
  return LastError::Fail(error);
}

// The chosen audio input, capturing; false with the last error set when none is chosen or it
// gives no sound.
bool StartAudio(CaptureStates::State& state, std::unique_ptr<CameraBackend::AudioStream>& audio) {
  if (!state.audioInput.empty()) audio = ActiveBackend::Get().StartAudio(state.audioInput);
  if (!audio) LastError::Set(state.audioInput.empty() ? RQTCAM_ERR_NO_AUDIO_INPUT : RQTCAM_ERR_AUDIO_INPUT);
  return audio != nullptr;
}

// The camera streaming the format of `which` for the grabbers (`toRgb24` when they want BGR24),
// or null with `code` set. `format` is what the camera is asked for, `delivered` what its frames
// come in: the camera crops a format its enabled crop window covers.
std::unique_ptr<CameraBackend::Stream> OpenStream(CaptureStates::State& state, CaptureStates::Stream which,
                                                  uint16_t code, CameraBackend::VideoFormat& format,
                                                  CameraBackend::VideoFormat& delivered, bool& toRgb24) {
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(RecordText::Read(state.record.devicePath));
  CropWindow crop;
  if (slot != nullptr) CropWindow::Read(*slot, false, crop);
  toRgb24 = state.grabberFormat == 0;
  std::unique_ptr<CameraBackend::Stream> stream;
  if (slot != nullptr && FormatFor(slot->device, crop.Uncropped(state.resolutions[which]), format)) {
    if (toRgb24 || state.grabberFormat == format.formatCode) {
      stream = ActiveBackend::Get().StartStream(slot->device, format);
    } else {
      CLOG(WARNING) << "the grabber's format " << state.grabberFormat << " is not the camera's " << format.formatCode;
    }
  }
  delivered = format;
  if (crop.Covers(format.width, format.height)) {
    delivered.width = crop.CroppedWidth();
    delivered.height = crop.CroppedHeight();
  }
  if (!stream) LastError::Set(code);
  return stream;
}

int StartPreview(CaptureStates::State& state) {
  CameraBackend::VideoFormat format;
  CameraBackend::VideoFormat delivered;
  bool toRgb24 = true;
  auto stream = OpenStream(state, CaptureStates::kPreview, RQTCAM_ERR_PREVIEW_STREAM, format, delivered, toRgb24);
  if (!stream) return 0;
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(RecordText::Read(state.record.devicePath));
  const std::string key = slot->device;
  state.preview = CaptureStream::Start(std::move(stream), delivered, toRgb24, state.ringEnabled,
                                       state.callbacks[CaptureStates::kPreview]);
  if (!state.preview) return LastError::Fail(RQTCAM_ERR_RING_MEMORY);
  state.status = Status::Previewing;
  // The still pin is served from this stream when it shows the still format as BGR24.
  CropWindow stillCrop;
  CropWindow::Read(*slot, true, stillCrop);
  CameraBackend::VideoFormat still;
  state.stillPinAvailable = toRgb24 && ActiveBackend::Get().HasStillPin(key) &&
                            FormatFor(key, stillCrop.Uncropped(state.resolutions[CaptureStates::kStill]), still) &&
                            still.width == format.width && still.height == format.height;
  if (state.recordSettings.withAudio != 0) {
    std::unique_ptr<CameraBackend::AudioStream> audio;
    if (!StartAudio(state, audio)) return StopAfter(state);
    state.audioMonitor = std::make_unique<AudioMonitor>(std::move(audio));
  }
  VideoDisplay::NotifyEvents(state);
  if (!VideoDisplay::Attach(state)) return StopAfter(state);
  LastError::Set(RQTCAM_OK);
  CLOG(INFO) << "previews " << format.width << "x" << format.height << " format " << format.formatCode;
  return 1;
}

// Records the record format into the file of the record settings, with sound when they ask for
// it; the file is only made once the camera streams and the sound input is open.
int StartRecording(CaptureStates::State& state) {
  const RecordSettings& settings = state.recordSettings;
  std::unique_ptr<CameraBackend::AudioStream> audio;
  if (settings.withAudio != 0 && !StartAudio(state, audio)) return 0;
  CameraBackend::VideoFormat format;
  CameraBackend::VideoFormat delivered;
  bool toRgb24 = true;
  auto stream = OpenStream(state, CaptureStates::kRecord, RQTCAM_ERR_RECORD_STREAM, format, delivered, toRgb24);
  if (!stream) return 0;
  const AviWriter::Video video{delivered.width, delivered.height, static_cast<uint16_t>(toRgb24 ? 0 : format.formatCode),
                               format.frameIntervals.empty() ? 0 : format.frameIntervals[0]};
  uint16_t error = RQTCAM_OK;
  std::shared_ptr<Recording> recording = Recording::Start(settings, state.deviceNumber, video, std::move(audio),
                                                          state.callbacks[CaptureStates::kRecord], error);
  if (!recording) return LastError::Fail(error);
  const auto previewCallbacks = settings.previewWhileRecording != 0 ? state.callbacks[CaptureStates::kPreview]
                                                                   : std::make_shared<StreamCallbacks>();
  state.preview = CaptureStream::Start(
      std::move(stream), delivered, toRgb24, false, previewCallbacks,
      [recording](uint8_t* data, std::size_t length, const FrameInfo& info) { recording->Write(data, length, info); });
  state.recording = std::move(recording);
  state.status = Status::Recording;
  VideoDisplay::NotifyEvents(state);
  if (settings.previewWhileRecording != 0 && !VideoDisplay::Attach(state)) {
    state.recording->Discard();
    return StopAfter(state);
  }
  LastError::Set(RQTCAM_OK);
  return 1;
}

int StopCapture(CaptureStates::State& state) {
  state.audioMonitor.reset();
  state.preview.reset();
  state.recording.reset();
  VideoDisplay::Close(state);
  state.status = Status::Idle;
  return 1;
}

// Ends the recording's file and goes on in a new one; a recording that cannot goes no further.
int NextFile(CaptureStates::State& state) {
  uint16_t error = RQTCAM_OK;
  if (state.recording->NextFile(error)) {
    LastError::Set(RQTCAM_OK);
    return 1;
  }
  StopCapture(state);
  return LastError::Fail(error);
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

// The still pin's photo: the next frame goes to the still callbacks and, unless the naming mode
// keeps the still pin's photos, to the photo writer, on the streaming thread.
int TriggerStill(CaptureStates::State& state) {
  const StillPhotoSettings settings = state.stillSettings;
  const uint16_t deviceNumber = state.deviceNumber;
  std::shared_ptr<const StreamCallbacks> callbacks = state.callbacks[CaptureStates::kStill];
  state.preview->TriggerStill([settings, deviceNumber, callbacks](uint8_t* data, std::size_t length,
                                                                 const BitmapInfoHeader& header) {
    const FrameInfo info{header.width, header.height, header.bitCount, 0};
    callbacks->Call(data, static_cast<int32_t>(length), &info);
    if (settings.namingMode == 2) return;
    BitmapInfoHeader photo = header;
    PhotoWriter::SetResolution(photo, settings.resolution);
    PhotoWriter::Save(settings, deviceNumber, photo, data, length);
  });
  LastError::Set(RQTCAM_OK);
  return 1;
}

// A photo from the frame ring: up to 9 tries 200 ms apart. False when no frame came.
bool TakeRingPhoto(const DeviceRecord* device, CaptureStates::State& state) {
  for (int attempt = 0; attempt < 9; ++attempt) {
    uint32_t length = 0;
    FrameBitmapHeaders headers{};
    uint8_t* frame = RQTCam_GetFrame(device, nullptr, &length, &headers);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (frame == nullptr) continue;
    PhotoWriter::SetResolution(state.infoHeader, state.stillSettings.resolution);
    PhotoWriter::Save(state.stillSettings, state.deviceNumber, state.infoHeader, frame, length);
    RQTCam_ReleaseFrame(device);
    return true;
  }
  CLOG(WARNING) << "no frame came for the photo";
  return false;
}

// Previews the still format as BGR24 through the ring for one photo, then the former format again.
// A preview that will not start closes the device.
int SwitchForPhoto(const DeviceRecord* device, CaptureStates::State& state) {
  const ResolutionRecord preview = state.resolutions[CaptureStates::kPreview];
  const uint16_t grabberFormat = state.grabberFormat;
  const bool ringEnabled = state.ringEnabled;
  StopCapture(state);
  state.resolutions[CaptureStates::kPreview] = state.resolutions[CaptureStates::kStill];
  state.grabberFormat = 0;
  state.ringEnabled = true;
  const bool switched = StartPreview(state) == 1;
  if (switched) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    TakeRingPhoto(device, state);
    StopCapture(state);
  }
  state.resolutions[CaptureStates::kPreview] = preview;
  state.grabberFormat = grabberFormat;
  state.ringEnabled = ringEnabled;
  if (!switched || StartPreview(state) != 1) {
    CLOG(WARNING) << "the preview would not start around the photo; the camera is closed";
    RQTCam_CloseDevice(device);
    return 0;
  }
  return 1;
}

}  // namespace

uint16_t RQTCam_GetResolutionList(const DeviceRecord* device, ResolutionRecord* list, uint16_t capacity,
                                  uint16_t stream) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  const std::string key = state == nullptr ? std::string() : DeviceKey(*state);
  if (key.empty()) return static_cast<uint16_t>(LastError::Fail(RQTCAM_ERR_NOT_OPEN));
  if (list == nullptr || capacity == 0) return static_cast<uint16_t>(LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT));
  std::memset(list, 0, sizeof(ResolutionRecord) * capacity);
  if (stream == CaptureStates::kStill && !ActiveBackend::Get().HasStillPin(key)) {
    return static_cast<uint16_t>(LastError::Fail(RQTCAM_ERR_NO_STILL_PIN));
  }
  // The still pin is emulated from the stream: it offers the capture formats, without rates.
  CropWindow crop;
  CropWindow::Read(*DeviceTable::Instance().Find(RecordText::Read(state->record.devicePath)),
                   stream == CaptureStates::kStill, crop);
  uint16_t count = 0;
  for (const CameraBackend::VideoFormat& format : ActiveBackend::Get().Formats(key)) {
    if (format.width == 0 || format.height == 0 || format.bitCount == 0) continue;
    if (count == capacity) {
      LastError::Set(RQTCAM_ERR_RESOLUTIONS_FULL);
      break;
    }
    ResolutionRecord& record = list[count++];
    record.width = format.width;
    record.height = format.height;
    record.bitCount = format.bitCount;
    record.formatCode = format.formatCode;
    if (crop.Covers(record.width, record.height)) {
      record.cropped = 1;
      record.width = crop.CroppedWidth();
      record.height = crop.CroppedHeight();
    }
    if (stream == CaptureStates::kStill) continue;
    const std::size_t intervals = std::min<std::size_t>(format.frameIntervals.size(), 16);
    std::copy_n(format.frameIntervals.begin(), intervals, record.frameIntervals);
    record.intervalCount = static_cast<uint16_t>(intervals);
  }
  return count;
}

int RQTCam_SetResolution(const DeviceRecord* device, ResolutionRecord record, uint16_t stream) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr) return 0;
  if (state->status != Status::Idle && state->status != Status::Previewing)
    return LastError::Fail(RQTCAM_ERR_CAPTURE_BUSY);
  if (!Usable(record)) return 0;
  const int target = stream == CaptureStates::kRecord || stream == CaptureStates::kStill
                         ? static_cast<int>(stream)
                         : static_cast<int>(CaptureStates::kPreview);
  state->resolutions[target] = record;
  if (state->status != Status::Previewing) return 1;
  // The preview restarts to apply the format.
  StopCapture(*state);
  return StartPreview(*state);
}

int RQTCam_AddVideoDataFilter(const DeviceRecord* device, const VideoDataFilter* filter) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr || filter == nullptr || filter->callback == nullptr)
    return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  for (int stream : {CaptureStates::kPreview, CaptureStates::kRecord, CaptureStates::kStill}) {
    if ((filter->streamFlags & (1u << stream)) != 0 && !state->callbacks[stream]->Add(filter->callback)) {
      return LastError::Fail(RQTCAM_ERR_CALLBACKS_FULL);
    }
  }
  return 1;
}

int RQTCam_CaptureControl(const DeviceRecord* device, uint16_t command) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (command < 1 || command > 6) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  if (state == nullptr) return 0;
  const Status status = state->status;
  switch (command) {
    case 1:
      if (status == Status::Idle) return StartPreview(*state);
      if (status == Status::Hidden) return RQTCam_CaptureControl(device, 6);
      return status == Status::Recording ? 0 : 1;
    case 2:
      if (status == Status::Idle) return StartRecording(*state);
      return status == Status::Recording ? 1 : 0;
    case 3:
      return status == Status::Recording ? NextFile(*state) : 0;
    case 4:
      return StopCapture(*state);
    case 5:
    case 6: {
      const Status from = command == 5 ? Status::Previewing : Status::Hidden;
      if (status != from) return 0;
      if (!VideoDisplay::SetVisible(*state, command == 6)) {
        return LastError::Fail(command == 5 ? RQTCAM_ERR_HIDE : RQTCAM_ERR_SHOW);
      }
      state->status = command == 5 ? Status::Hidden : Status::Previewing;
      return 1;
    }
  }
  return 0;
}

int RQTCam_SetFrameCaptureParam(const DeviceRecord* device, const FrameCaptureSettings* settings) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (settings == nullptr) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr) return LastError::Fail(RQTCAM_ERR_NOT_OPEN);
  if (state->status != Status::Idle) return LastError::Fail(RQTCAM_ERR_CAPTURE_BUSY);
  if (settings->format >= 3) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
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

int RQTCam_GetMediaEvent(const DeviceRecord* device, int32_t* code, int32_t* param1, int32_t* param2) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (code == nullptr || param1 == nullptr || param2 == nullptr) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr || state->status == Status::Idle) return LastError::Fail(RQTCAM_ERR_NOT_CAPTURING);
  if (!state->preview) return LastError::Fail(RQTCAM_ERR_NO_EVENTS);
  CaptureStream::Event event{};
  if (!state->preview->TakeEvent(event)) return LastError::Fail(RQTCAM_ERR_NO_EVENT_PENDING);
  *code = event.code;
  *param1 = event.param1;
  *param2 = event.param2;
  return 1;
}

int RQTCam_CheckVideoDeviceObj(const DeviceRecord* device, void* object) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const void* handle = DeviceTable::Instance().Find(device);
  return handle != nullptr && handle == object ? 1 : 0;
}
int RQTCam_SetRecordParam(const DeviceRecord* device, const RecordSettings* settings) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr || settings == nullptr) return 0;
  if (settings->reserved != 0) return LastError::Fail(RQTCAM_ERR_RECORD_RESERVED);
  const std::string path = RecordText::Read(settings->path);
  if (!RecordPath::Exists(path)) {
    LastError::Set(RQTCAM_ERR_RECORD_PATH);
    if (!RecordPath::HasVideoExtension(path)) return 0;
  }
  state->recordSettings = *settings;
  return 1;
}
int RQTCam_SetCaptureParam(const DeviceRecord* device, const StillPhotoSettings* settings) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr || settings == nullptr) return 0;
  if (settings->fileFormat >= 3) return LastError::Fail(RQTCAM_ERR_PHOTO_FORMAT);
  if (!CaptureNames::FolderExists(RecordText::Read(settings->folder))) return LastError::Fail(RQTCAM_ERR_PHOTO_FOLDER);
  state->stillSettings = *settings;
  uint16_t& quality = state->stillSettings.jpegQuality;
  quality = quality == 0 ? 80 : std::min<uint16_t>(quality, 100);
  return 1;
}

int RQTCam_CapturePhoto(const DeviceRecord* device) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = StateOf(device);
  if (state == nullptr) return 0;
  if (state->stillSettings.stillCaptureOn == 0) return LastError::Fail(RQTCAM_ERR_STILL_OFF);
  if (state->status != Status::Previewing || !state->preview) return LastError::Fail(RQTCAM_ERR_PHOTO_NOT_PREVIEWING);
  if (state->stillPinAvailable) return TriggerStill(*state);
  const std::string key = DeviceKey(*state);
  CameraBackend::VideoFormat preview, still;
  if (!key.empty() && FormatFor(key, state->resolutions[CaptureStates::kPreview], preview) &&
      FormatFor(key, state->resolutions[CaptureStates::kStill], still) && preview.width == still.width &&
      preview.height == still.height && state->grabberFormat == 0 && state->ringEnabled) {
    return TakeRingPhoto(device, *state) ? 1 : 0;
  }
  return SwitchForPhoto(device, *state);
}
