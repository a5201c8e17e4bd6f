#include "media/ZLVideoDisplay.h"

#include "core/lang/ResourceBundle.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "media/PcmResampler.h"
#include "media/SDLAudioPlayer.h"
#include "media/SDLMediaDisplay.h"
#include "media/StreamRouter.h"
#include "media/SystemUtils.h"
#include "media/YUV420Converter.h"
#include "platform/log/Log.h"

namespace {

std::mutex doubleMutex;
std::shared_ptr<ZLVideoDisplay::Double> testDouble;

std::shared_ptr<ZLVideoDisplay::Double> CurrentDouble() {
  std::lock_guard<std::mutex> lock(doubleMutex);
  return testDouble;
}

// A video unit the decoder can begin from after units were lost: one that opens with a key frame's
// slice or with the sequence parameters a key frame follows.
bool StartsDecoding(const std::vector<uint8_t>& unit, bool keyFrame) {
  constexpr uint8_t kKeyFrameSlice = 5;
  constexpr uint8_t kSequenceParameters = 7;
  const uint8_t type = unit.size() > 4 ? unit[4] & 0x1F : 0;
  return keyFrame || type == kKeyFrameSlice || type == kSequenceParameters;
}

int DegreesOf(int rotation) {
  switch (rotation) {
    case 1:
      return 90;
    case 2:
      return 180;
    case 3:
      return 270;
    default:
      return 0;
  }
}

}  // namespace

ZLVideoDisplay::ZLVideoDisplay() {
  NotificationCenter::Instance()->AddObserver(kClientDisconnectedNotification, this);
}

ZLVideoDisplay::~ZLVideoDisplay() { quit(); }

void ZLVideoDisplay::EnsureOutputs() {
  if (display_) {
    return;
  }
  display_ = std::make_unique<SDLMediaDisplay>();
  audio_ = std::make_unique<SDLAudioPlayer>();
  SDLAudioPlayer* audio = audio_.get();
  display_->SetShownCallback([audio] { audio->Resume(); });
}

bool ZLVideoDisplay::Start() {
  if (const auto d = CurrentDouble()) {
    return d->Start();
  }
  std::lock_guard<std::mutex> lock(lifecycleMutex_);
  if (running_) {
    return true;
  }
  if (!SystemUtils::GetInstance()->HasKnownDisplayAdapter()) {
    SystemUtils::GetInstance()->ShowWarningAsync(
        ResourceBundle::Instance()->getStringWithKey(L"no_install_video_driver"));
    return false;
  }
  videoDecoder_ = std::make_unique<StreamDecoder>(AV_CODEC_ID_H264);
  audioDecoder_ = std::make_unique<StreamDecoder>(AV_CODEC_ID_AAC);
  if (!videoDecoder_->Open() || !audioDecoder_->Open()) {
    videoDecoder_.reset();
    audioDecoder_.reset();
    return false;
  }
  EnsureOutputs();
  frames_.Clear();
  videoPackets_.Clear();
  audioPackets_.Clear();
  if (!Create_windows_renderer_texture()) {
    videoDecoder_.reset();
    audioDecoder_.reset();
    return false;
  }
  running_ = true;
  videoThread_ = std::thread(&ZLVideoDisplay::VideoDecodeLoop, this);
  audioThread_ = std::thread(&ZLVideoDisplay::AudioDecodeLoop, this);
  renderThread_ = std::thread(&ZLVideoDisplay::RenderLoop, this);
  CLOG(INFO) << "phone stream player started";
  return true;
}

bool ZLVideoDisplay::Create_windows_renderer_texture() {
  if (!display_->OpenWindow()) {
    CLOG(ERROR) << "failed to open render window";
    return false;
  }
  if (!audio_->Open(0, PcmResampler::kChannels, PcmResampler::kRate)) {
    CLOG(ERROR) << "failed to open audio";
  }
  return true;
}

int ZLVideoDisplay::PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame) {
  if (const auto d = CurrentDouble()) {
    return d->PushStreamPacket(std::move(packet), keyFrame);
  }
  if (!running_) {
    return 0;
  }
  switch (StreamRouter::Of(packet)) {
    case StreamRouter::Route::kDrop:
      VLOG(1) << "empty stream unit dropped";
      return 1;
    case StreamRouter::Route::kVideo: {
      const bool startsDecoding = StartsDecoding(packet, keyFrame);
      return videoPackets_.Push(std::move(packet), startsDecoding) == StreamUnitQueue::PushResult::kStopped ? 0 : 1;
    }
    case StreamRouter::Route::kAudio:
      // Every AAC unit decodes on its own.
      return audioPackets_.Push(std::move(packet), true) == StreamUnitQueue::PushResult::kStopped ? 0 : 1;
  }
  return 0;
}

void ZLVideoDisplay::SetCloseCallback(std::function<void()> callback) {
  if (const auto d = CurrentDouble()) {
    d->SetCloseCallback(std::move(callback));
    return;
  }
  if (!callback) {
    CLOG(ERROR) << "empty close callback ignored";
    return;
  }
  std::lock_guard<std::mutex> lock(lifecycleMutex_);
  EnsureOutputs();
  SDLAudioPlayer* audio = audio_.get();
  display_->SetCloseCallback([callback = std::move(callback), audio] {
    callback();
    audio->Close();
  });
}

void ZLVideoDisplay::SetRotation(int rotation) {
  if (const auto d = CurrentDouble()) {
    d->SetRotation(rotation);
    return;
  }
  std::lock_guard<std::mutex> lock(lifecycleMutex_);
  EnsureOutputs();
  display_->SetRotation(DegreesOf(rotation));
}

void ZLVideoDisplay::quit() {
  if (const auto d = CurrentDouble()) {
    d->quit();
    return;
  }
  std::lock_guard<std::mutex> lock(lifecycleMutex_);
  StopLocked();
}

void ZLVideoDisplay::StopLocked() {
  if (!running_.exchange(false)) {
    return;
  }
  videoPackets_.Stop();
  audioPackets_.Stop();
  frames_.Stop();
  CLOG(INFO) << "quit begin";
  videoThread_.join();
  audioThread_.join();
  renderThread_.join();
  CLOG(INFO) << "quit end";
  display_->Close();
  audio_->Close();
  videoDecoder_.reset();
  audioDecoder_.reset();
  frames_.Clear();
  videoPackets_.Clear();
  audioPackets_.Clear();
}

void ZLVideoDisplay::VideoDecodeLoop() {
  while (running_) {
    Packet packet;
    if (!videoPackets_.Pop(packet, true)) {
      continue;
    }
    videoDecoder_->Decode(packet.data(), packet.size(),
                          [this](StreamDecoder::Frame frame) { frames_.Push(std::move(frame)); });
  }
}

void ZLVideoDisplay::AudioDecodeLoop() {
  PcmResampler resampler;
  std::vector<uint8_t> pcm;
  while (running_) {
    Packet packet;
    if (!audioPackets_.Pop(packet, true)) {
      continue;
    }
    audioDecoder_->Decode(packet.data(), packet.size(), [&](StreamDecoder::Frame frame) {
      if (resampler.Convert(*frame, pcm) && !pcm.empty()) {
        audio_->PushPCM(pcm.data(), pcm.size());
      }
    });
  }
}

void ZLVideoDisplay::RenderLoop() {
  YUV420Converter converter;
  while (running_) {
    StreamDecoder::Frame frame;
    if (!frames_.Pop(frame, true)) {
      continue;
    }
    const AVFrame& f = *frame;
    YUV420Planes planes;
    if (!converter.Convert(f, planes)) {
      VLOG(1) << "picture of pixel format " << f.format << " dropped";
      continue;
    }
    display_->DisplayYUVFrame(planes.y, planes.yPitch, planes.u, planes.uPitch, planes.v, planes.vPitch, f.width,
                              f.height);
  }
}

void ZLVideoDisplay::SetPhoneGoneCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(phoneGoneMutex_);
  phoneGone_ = std::move(callback);
}

void ZLVideoDisplay::OnNotification(const std::string& name, void* /*object*/) {
  if (name != kClientDisconnectedNotification) {
    return;
  }
  std::function<void()> phoneGone;
  {
    std::lock_guard<std::mutex> lock(phoneGoneMutex_);
    phoneGone = phoneGone_;
  }
  if (phoneGone) {
    phoneGone();
  }
}

void ZLVideoDisplay::SetDoubleForTesting(std::shared_ptr<Double> d) {
  std::lock_guard<std::mutex> lock(doubleMutex);
  testDouble = std::move(d);
}
