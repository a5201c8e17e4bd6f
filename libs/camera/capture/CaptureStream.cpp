#include "libs/camera/capture/CaptureStream.h"

#include "libs/camera/display/VideoWindow.h"
#include "libs/camera/display/WindowMessageSender.h"
#include "platform/log/Log.h"

CaptureStream::CaptureStream(std::unique_ptr<CameraBackend::Stream> stream, const CameraBackend::VideoFormat& format,
                             bool toRgb24, std::shared_ptr<const StreamCallbacks> callbacks)
    : stream_(std::move(stream)),
      converter_(format.width, format.height, format.bitCount,
                 static_cast<SampleConverter::FormatCode>(format.formatCode), toRgb24),
      callbacks_(std::move(callbacks)),
      format_(format),
      toRgb24_(toRgb24) {
  const BitmapInfoHeader& header = converter_.Header();
  info_ = {header.width, header.height, header.bitCount, static_cast<uint16_t>(toRgb24 ? 0 : format.formatCode)};
}

std::unique_ptr<CaptureStream> CaptureStream::Start(std::unique_ptr<CameraBackend::Stream> stream,
                                                    const CameraBackend::VideoFormat& format, bool toRgb24,
                                                    bool ring, std::shared_ptr<const StreamCallbacks> callbacks,
                                                    RecordSink record) {
  std::unique_ptr<CaptureStream> capture(new CaptureStream(std::move(stream), format, toRgb24, std::move(callbacks)));
  capture->record_ = std::move(record);
  if (ring) {
    capture->ring_ = std::make_unique<FrameRing>(static_cast<std::size_t>(format.width) * format.height * 3);
    if (!capture->ring_->Ok()) return nullptr;
  }
  capture->thread_ = std::thread(&CaptureStream::Run, capture.get());
  return capture;
}

CaptureStream::~CaptureStream() {
  if (thread_.joinable()) {
    stream_->Stop();
    thread_.join();
  }
}

void CaptureStream::Run() {
  for (;;) {
    const uint8_t* sample = nullptr;
    std::size_t length = 0;
    const CameraBackend::Stream::Next next = stream_->Read(sample, length);
    if (next == CameraBackend::Stream::Next::Stopped) return;
    if (next == CameraBackend::Stream::Next::Lost) {
      CLOG(WARNING) << "the camera went away; streaming ends";
      lost_ = true;
      PostEvent({kDeviceLost, 0, 0});
      return;
    }
    std::size_t convertedLength = 0;
    const uint8_t* converted = converter_.Convert(sample, length, convertedLength);
    if (converted == nullptr) continue;
    // Preview callbacks may change the sample before it is kept: it is the grabber's own buffer.
    callbacks_->Call(const_cast<uint8_t*>(converted), static_cast<int32_t>(convertedLength), &info_);
    if (ring_) ring_->Put(converted, convertedLength);
    if (record_) record_(const_cast<uint8_t*>(converted), convertedLength, info_);
    ShowFrame(sample, length, converted, convertedLength);
    StillSink still;
    {
      std::lock_guard<std::mutex> lock(stillMutex_);
      still.swap(still_);
    }
    if (still) still(const_cast<uint8_t*>(converted), convertedLength, converter_.Header());
  }
}

void CaptureStream::TriggerStill(StillSink sink) {
  std::lock_guard<std::mutex> lock(stillMutex_);
  still_ = std::move(sink);
}

bool CaptureStream::TakeEvent(Event& event) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void CaptureStream::NotifyEventsTo(uint32_t window) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  eventWindow_ = window == 0 ? nullptr : std::make_unique<WindowMessageSender>(window);
}

void CaptureStream::PostEvent(const Event& event) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  events_.push_back(event);
  if (eventWindow_) eventWindow_->Send(WindowMessageSender::kGraphEvent, 0, 0);
}

void CaptureStream::ShowIn(std::shared_ptr<VideoWindow> window) {
  std::lock_guard<std::mutex> lock(displayMutex_);
  display_ = std::move(window);
}

void CaptureStream::ShowFrame(const uint8_t* sample, std::size_t length, const uint8_t* converted,
                            std::size_t convertedLength) {
  std::shared_ptr<VideoWindow> window;
  {
    std::lock_guard<std::mutex> lock(displayMutex_);
    window = display_;
  }
  if (!window) return;
  const uint8_t* picture = converted;
  if (!toRgb24_) {
    if (!displayConverter_) {
      displayConverter_ = std::make_unique<SampleConverter>(
          format_.width, format_.height, format_.bitCount, static_cast<SampleConverter::FormatCode>(format_.formatCode),
          true);
    }
    picture = displayConverter_->Convert(sample, length, convertedLength);
  }
  if (picture != nullptr) window->Show(picture, format_.width, format_.height);
}
