#include "media/ZLH264Encoder.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "media/FrameScaler.h"
#include "media/SteadyMs.h"
#include "media/ZLCaptureManager.h"
#include "media/ZLRTPHandler.h"
#include "platform/log/Log.h"

namespace {

void SendToStream(const uint8_t* nal, int length) { ZLRTPHandler::GetInstance()->SendNal(nal, length); }

constexpr int kDefaultBitrate = 500;
constexpr int kLowestBitrate = 256;
constexpr int64_t kReductionSpacingSeconds = 60;
constexpr std::chrono::milliseconds kPollStep{10};

}  // namespace

ZLH264Encoder* ZLH264Encoder::GetInstance() {
  static ZLH264Encoder* const instance = new ZLH264Encoder(ZLCaptureManager::GetInstance());
  return instance;
}

ZLH264Encoder::ZLH264Encoder(ZLCaptureManager* capture)
    : capture_(capture), sink_(SendToStream) {
  NotificationCenter::Instance()->AddObserver(kAllClientsDisconnectedNotification, this);
}

void ZLH264Encoder::SetNalSink(NalSink sink) {
  std::lock_guard<std::mutex> lock(encoderMutex_);
  sink_ = sink ? std::move(sink) : NalSink(SendToStream);
}

X264Stream::Rates ZLH264Encoder::RatesOf(int bitrate) const {
  const double b = bitrate;
  return {static_cast<int>(b * 0.6 * 8), static_cast<int>(b * 0.8 * 8), static_cast<int>(b * 0.6 * 8)};
}

int ZLH264Encoder::Start() {
  if (run_.exchange(true)) {
    return 0;
  }
  const uint64_t generation = workers_.Begin();
  ++threadsStarted_;
  std::thread(&ZLH264Encoder::EncodeThread, this, generation).detach();
  while (ready_ != static_cast<int>(generation) && workers_.IsCurrent(generation)) {
    std::this_thread::sleep_for(kPollStep);
  }
  CLOG(INFO) << "encoder started";
  return 0;
}

int ZLH264Encoder::WaitStopped() {
  run_ = false;
  workers_.WaitEnded(workers_.Retire());
  CLOG(INFO) << "encoder stopped";
  return 0;
}

void ZLH264Encoder::OnNotification(const std::string& name, void*) {
  if (name != kAllClientsDisconnectedNotification) {
    return;
  }
  if (run_) {
    NotificationCenter::Instance()->PostNotification(ModeStopNotification, const_cast<char*>(kMirrorAction));
  }
  WaitStopped();
}

bool ZLH264Encoder::IsOpen() {
  std::lock_guard<std::mutex> lock(encoderMutex_);
  return stream_.IsOpen();
}

X264Stream::Rates ZLH264Encoder::CurrentRates() {
  std::lock_guard<std::mutex> lock(encoderMutex_);
  return stream_.CurrentRates();
}

int ZLH264Encoder::EncoderOpenings() {
  std::lock_guard<std::mutex> lock(encoderMutex_);
  return stream_.Openings();
}

void ZLH264Encoder::ReopenWithBitrate() {
  const X264Stream::Rates rates = RatesOf(bitrate_);
  stream_.Reopen(rates.target, rates.vbvMax);
}

void ZLH264Encoder::SetBitrate(int value) {
  bitrate_ = value;
  std::lock_guard<std::mutex> lock(encoderMutex_);
  if (stream_.IsOpen()) {
    ReopenWithBitrate();
  }
  CLOG(INFO) << "bitrate " << value;
}

void ZLH264Encoder::AddDelaySample(int delayMs) { AddDelaySampleAt(delayMs, SteadyMs()); }

void ZLH264Encoder::AddDelaySampleAt(int delayMs, int64_t nowMs) { delays_.Add(delayMs, nowMs); }

void ZLH264Encoder::ReduceBitrate() {
  ReduceBitrateAt(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                      .count());
}

void ZLH264Encoder::ReduceBitrateAt(int64_t nowSeconds) {
  if (nowSeconds - lastReductionSeconds_ < kReductionSpacingSeconds) {
    return;
  }
  bitrate_ = std::max(static_cast<int>(bitrate_ * 0.8), kLowestBitrate);
  std::lock_guard<std::mutex> lock(encoderMutex_);
  if (!stream_.IsOpen()) {
    return;
  }
  ReopenWithBitrate();
  lastReductionSeconds_ = nowSeconds;
  CLOG(INFO) << "network slow: bitrate lowered to " << bitrate_;
}

void ZLH264Encoder::EncodeThread(uint64_t generation) {
  int sourceWidth = X264Stream::kWidth;
  int sourceHeight = X264Stream::kHeight;
  {
    std::lock_guard<std::mutex> lock(encoderMutex_);
    if (bitrate_ == 0) {
      bitrate_ = kDefaultBitrate;
    }
    stream_.Open(RatesOf(bitrate_));
  }
  ready_ = static_cast<int>(generation);
  uint64_t encodedPicture = 0;  // the capture encoded last
  const std::chrono::milliseconds period(1000 / X264Stream::kFrameRate);
  FrameSlots& frames = capture_->Slots();
  while (workers_.IsCurrent(generation)) {
    const auto began = std::chrono::steady_clock::now();
    const FrameSlot* picture = frames.BeginRead();
    if (picture == nullptr) {
      std::this_thread::sleep_for(kPollStep);  // nothing captured yet
      continue;
    }
    if (!pacing_ && picture->number == encodedPicture) {
      frames.EndRead();
      frames.WaitForNewerThan(encodedPicture, kPollStep);
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(encoderMutex_);
      if (picture->width != sourceWidth || picture->height != sourceHeight) {
        CLOG(INFO) << "source size " << picture->width << "x" << picture->height;
        sourceWidth = picture->width;
        sourceHeight = picture->height;
        stream_.Open(RatesOf(bitrate_));
      }
      // x264 reads the slot's picture where it lies, so the slot is held until the encoding is done;
      // a picture encoded again (the encoder takes pictures more often than the screen is captured)
      // costs no copy either.
      if (stream_.IsOpen()) {
        stream_.Encode(FrameScaler::InputOf(picture->streamPicture.get()), keyFrameWanted_.exchange(false),
                       [&](const uint8_t* nal, int length) {
                         sink_(nal, length);
                         return workers_.IsCurrent(generation);  // a stop does not wait for the rest of a picture
                       });
        ++framesEncoded_;
        if (picture->number != encodedPicture) {
          ++newPicturesEncoded_;
          encodedPicture = picture->number;
        }
      }
      frames.EndRead();
    }
    const auto wait = period - (std::chrono::steady_clock::now() - began);
    if (pacing_ && wait >= std::chrono::milliseconds(1) && wait < std::chrono::seconds(1)) {
      std::this_thread::sleep_for(wait);
    }
  }
  {
    std::lock_guard<std::mutex> lock(encoderMutex_);
    if (!workers_.HasCurrent()) {  // a start that came meanwhile keeps its encoder
      stream_.Close();
    }
  }
  CLOG(INFO) << "encoder thread ends";
  workers_.End(generation);
}
