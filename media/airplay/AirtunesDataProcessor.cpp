#include "media/airplay/AirtunesDataProcessor.h"

#include "media/airplay/AudioFormatBitmask.h"
#include "platform/log/Log.h"

AirtunesDataProcessor::AirtunesDataProcessor(std::unique_ptr<airplay::IAirtunesDataDecoder> decoder)
    : decoder_(std::move(decoder)), worker_([this] { Run(); }) {}

AirtunesDataProcessor::~AirtunesDataProcessor() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  wake_.notify_one();
  worker_.join();
}

int AirtunesDataProcessor::Init(int bitmask, int second, int framesPerPacket) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    format_ = {bitmask, second};
  }
  std::lock_guard<std::mutex> lock(decoderMutex_);
  return decoder_->Init({bitmask, second}, framesPerPacket);
}

void AirtunesDataProcessor::Push(const uint8_t* bytes, size_t size, uint32_t a, uint32_t b) {
  Packet packet{a, b, std::vector<uint8_t>(bytes, bytes + size)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (airplay::AudioFormatBitmask::CodecKind(format_.bitmask) == airplay::AudioFormatBitmask::kAlac) {
      TrimTrailingZeros(packet.bytes);
    }
    if (packet.bytes.empty()) {
      LOG_EVERY_N(WARNING, 100) << "AirtunesDataProcessor::Push empty audio packet dropped";
      return;
    }
    size_t dropped = 0;
    while (!queue_.empty() && queuedBytes_ + packet.bytes.size() > kMaxQueuedBytes) {
      queuedBytes_ -= queue_.front().bytes.size();
      queue_.pop_front();
      ++dropped;
    }
    if (dropped > 0) {
      CLOG(WARNING) << "audio queue over " << kMaxQueuedBytes << " bytes: " << dropped << " oldest packets dropped";
    }
    queuedBytes_ += packet.bytes.size();
    queue_.push_back(std::move(packet));
  }
  wake_.notify_one();
}

void AirtunesDataProcessor::TrimTrailingZeros(std::vector<uint8_t>& bytes) {
  while (!bytes.empty() && bytes.back() == 0) {
    bytes.pop_back();
  }
}

void AirtunesDataProcessor::Run() {
  for (;;) {
    Packet packet;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !running_ || !queue_.empty(); });
      if (!running_) {
        return;
      }
      packet = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= packet.bytes.size();
    }
    std::lock_guard<std::mutex> lock(decoderMutex_);
    decoder_->Decode(packet.bytes, packet.a, packet.b);
  }
}
