#include "media/airplay/MirrorCallbackTable.h"

#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "media/airplay/AirPlayYUVDataRenderWrapper.h"
#include "media/airplay/FFmpegMirrorDataDecoder.h"
#include "platform/log/Log.h"

namespace {

void RenderToController(YUVRenderCallback*, const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
                        const uint8_t* v, int vPitch, int width, int height, uint32_t, uint32_t) {
  Singleton<AirPlayController>::Instance()->DisplayFrame(y, yPitch, u, uPitch, v, vPitch, width, height);
}

}  // namespace

MirrorCallbackTable::MirrorCallbackTable() {
  callbacks_.get_config = GetConfig;
  callbacks_.open = Open;
  callbacks_.close = Close;
  callbacks_.data = Data;
  callbacks_.context = this;
  render_.render = RenderToController;
  render_.context = this;
}

MirrorCallbackTable::~MirrorCallbackTable() { Close(&callbacks_); }

MirrorCallbackTable* MirrorCallbackTable::Of(airplay_mirror_callbacks* table) {
  return table != nullptr ? static_cast<MirrorCallbackTable*>(table->context) : nullptr;
}

AirPlayMirrorConfig MirrorCallbackTable::GetConfig(airplay_mirror_callbacks*) {
  AirPlayMirrorConfig config{};
  config.frame_rate = 60;
  config.width = 1920;
  config.height = 1080;
  config.scale = 0.5f;
  return config;
}

void* MirrorCallbackTable::Open(airplay_mirror_callbacks* table) {
  MirrorCallbackTable* self = Of(table);
  if (self == nullptr) {
    return nullptr;
  }
  CLOG(INFO) << "mirror stream opened";
  auto decoder = std::make_unique<airplay::FFmpegMirrorDataDecoder>(airplay::AirPlayYUVDataRenderWrapper(&self->render_));
  auto processor = std::make_unique<airplay::MirrorDataProcessor>(std::move(decoder));
  std::unique_ptr<airplay::MirrorDataProcessor> previous;
  std::lock_guard<std::mutex> lock(self->mutex_);
  previous = std::move(self->processor_);
  self->processor_ = std::move(processor);
  return self->processor_.get();
}

void MirrorCallbackTable::Close(airplay_mirror_callbacks* table) {
  MirrorCallbackTable* self = Of(table);
  if (self == nullptr) {
    return;
  }
  std::unique_ptr<airplay::MirrorDataProcessor> processor;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    processor = std::move(self->processor_);
  }
  if (processor) {
    CLOG(INFO) << "mirror stream closed";
  }
}

void MirrorCallbackTable::Data(airplay_mirror_callbacks* table, const AirPlayMirrorPacket* packet) {
  MirrorCallbackTable* self = Of(table);
  if (self == nullptr || packet == nullptr || packet->length < 0 || (packet->length > 0 && packet->payload == nullptr)) {
    return;
  }
  airplay::MirrorPacket copy;
  copy.type = packet->type;
  copy.a = packet->value_a;
  copy.b = packet->value_b;
  copy.payload.assign(packet->payload, packet->payload + packet->length);
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (!self->processor_) {
    LOG_EVERY_N(WARNING, 100) << "MirrorCallbackTable::Data before the stream opened dropped";
    return;
  }
  self->processor_->Push(std::move(copy));
}
