#include "media/airplay/MirrorDataProcessor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"

namespace airplay {

class MirrorDataProcessor::MirrorDataProcessorImpl {
 public:
  explicit MirrorDataProcessorImpl(std::unique_ptr<IMirrorDataDecoder> decoder)
      : decoder_(std::move(decoder)), worker_([this] { Run(); }) {}

  ~MirrorDataProcessorImpl() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
    }
    wake_.notify_one();
    worker_.join();
  }

  void Push(MirrorPacket packet) {
    const bool video = packet.type == 0;
    if (video && packet.payload.empty()) {
      LOG_EVERY_N(WARNING, 100) << "MirrorDataProcessor::Push empty access unit dropped";
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (video && queuedBytes_ + packet.payload.size() > kMaxQueuedBytes) {
        DropVideo();
        CLOG(WARNING) << "mirror queue over " << kMaxQueuedBytes << " bytes: video dropped up to the next IDR";
      }
      if (video && waitingForIdr_) {
        if (!HoldsIdr(packet.payload)) {
          return;
        }
        waitingForIdr_ = false;
      }
      queuedBytes_ += packet.payload.size();
      queue_.push_back(std::move(packet));
    }
    wake_.notify_one();
  }

 private:
  void DropVideo() {
    std::deque<MirrorPacket> kept;
    for (MirrorPacket& queued : queue_) {
      if (queued.type != 0) {
        kept.push_back(std::move(queued));
      }
    }
    queue_.swap(kept);
    queuedBytes_ = 0;
    for (const MirrorPacket& queued : queue_) {
      queuedBytes_ += queued.payload.size();
    }
    waitingForIdr_ = true;
  }

  void Run() {
    for (;;) {
      MirrorPacket packet;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !running_ || !queue_.empty(); });
        if (!running_) {
          CLOG(INFO) << "existing";
          return;
        }
        packet = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= packet.payload.size();
      }
      decoder_->Decode(packet);
    }
  }

  std::unique_ptr<IMirrorDataDecoder> decoder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<MirrorPacket> queue_;
  size_t queuedBytes_ = 0;
  bool waitingForIdr_ = false;
  bool running_ = true;
  std::thread worker_;
};

MirrorDataProcessor::MirrorDataProcessor(std::unique_ptr<IMirrorDataDecoder> decoder)
    : impl_(std::make_unique<MirrorDataProcessorImpl>(std::move(decoder))) {}

MirrorDataProcessor::~MirrorDataProcessor() = default;

void MirrorDataProcessor::Push(MirrorPacket packet) { impl_->Push(std::move(packet)); }

bool MirrorDataProcessor::HoldsIdr(const std::vector<uint8_t>& accessUnit) {
  size_t at = 0;
  while (at + 4 < accessUnit.size()) {
    const size_t length = (size_t{accessUnit[at]} << 24) | (size_t{accessUnit[at + 1]} << 16) |
                          (size_t{accessUnit[at + 2]} << 8) | size_t{accessUnit[at + 3]};
    at += 4;
    if (length == 0 || length > accessUnit.size() - at) {
      return false;
    }
    if ((accessUnit[at] & 0x1F) == 5) {
      return true;
    }
    at += length;
  }
  return false;
}

}  // namespace airplay
