#include "media/airplay/AirtunesCallbackTable.h"

#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "media/airplay/FFmpegAirtunesDataDecoder.h"
#include "media/airplay/PCMDataPlayerWrapper.h"
#include "platform/log/Log.h"

namespace {

bool OpenPlayer(PCMPlayerCallbacks*, int bits, int channels, int sampleRate) {
  return Singleton<AirPlayController>::Instance()->OpenAudio(bits, channels, sampleRate);
}

void PlayPCM(PCMPlayerCallbacks*, const uint8_t* pcm, size_t size, uint32_t, uint32_t) {
  Singleton<AirPlayController>::Instance()->PushPCM(pcm, size);
}

void Ignore2(airplay_audio_callbacks*, uint32_t, uint32_t) {}
void Ignore3(airplay_audio_callbacks*, uint32_t, uint32_t, uint32_t) {}

}  // namespace

AirtunesCallbackTable::AirtunesCallbackTable() {
  callbacks_.open = Open;
  callbacks_.close = Close;
  callbacks_.data = Data;
  callbacks_.volume = SetVolume;
  callbacks_.reserved16 = Ignore2;
  callbacks_.reserved20 = Ignore2;
  callbacks_.reserved24 = Ignore3;
  callbacks_.context = this;
  player_.open = OpenPlayer;
  player_.play = PlayPCM;
  player_.context = this;
}

AirtunesCallbackTable::~AirtunesCallbackTable() {
  if (EndStream()) {
    Singleton<AirPlayController>::Instance()->CloseAudio();
  }
}

AirtunesCallbackTable* AirtunesCallbackTable::Of(airplay_audio_callbacks* table) {
  return table != nullptr ? static_cast<AirtunesCallbackTable*>(table->context) : nullptr;
}

int AirtunesCallbackTable::Open(airplay_audio_callbacks* table, int format, int second, int framesPerPacket) {
  AirtunesCallbackTable* self = Of(table);
  if (self == nullptr) {
    return 0;
  }
  auto decoder =
      std::make_unique<airplay::FFmpegAirtunesDataDecoder>(std::make_unique<airplay::PCMDataPlayerWrapper>(&self->player_));
  auto processor = std::make_unique<AirtunesDataProcessor>(std::move(decoder));
  const int result = processor->Init(format, second, framesPerPacket);
  CLOG(INFO) << "audio stream opened: " << result;
  std::unique_ptr<AirtunesDataProcessor> previous;
  std::lock_guard<std::mutex> lock(self->mutex_);
  previous = std::move(self->processor_);
  self->processor_ = std::move(processor);
  return result;
}

bool AirtunesCallbackTable::EndStream() {
  std::unique_ptr<AirtunesDataProcessor> processor;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    processor = std::move(processor_);
  }
  if (processor) {
    CLOG(INFO) << "audio stream closed";
  }
  return processor != nullptr;
}

void AirtunesCallbackTable::Close(airplay_audio_callbacks* table) {
  AirtunesCallbackTable* self = Of(table);
  if (self != nullptr) {
    self->EndStream();
    Singleton<AirPlayController>::Instance()->CloseAudio();
  }
}

void AirtunesCallbackTable::Data(airplay_audio_callbacks* table, const unsigned char* bytes, int length, uint32_t a,
                                 uint32_t b) {
  AirtunesCallbackTable* self = Of(table);
  if (self == nullptr || length < 0 || (length > 0 && bytes == nullptr)) {
    return;
  }
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (!self->processor_) {
    LOG_EVERY_N(WARNING, 100) << "AirtunesCallbackTable::Data before the stream opened dropped";
    return;
  }
  self->processor_->Push(bytes, static_cast<size_t>(length), a, b);
}

void AirtunesCallbackTable::SetVolume(airplay_audio_callbacks*, float volume) {
  Singleton<AirPlayController>::Instance()->SetVolume(volume);
}
