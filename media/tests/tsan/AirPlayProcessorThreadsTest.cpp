#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "media/airplay/AirtunesDataProcessor.h"
#include "media/airplay/MirrorDataProcessor.h"

// The AirPlay library calls the data slots from several threads of its own while each processor's
// worker decodes: the queues are shared, the decoders are not. Under ThreadSanitizer a race in the
// queueing, the overflow drop or the audio set-up fails the test; the fakes check what arrives.

namespace {

constexpr int kPushers = 4;

// The pusher and the packet's number within that pusher's stream, at the front of the payload.
std::vector<uint8_t> Numbered(int pusher, int number, size_t size) {
  std::vector<uint8_t> payload(size);
  payload[0] = static_cast<uint8_t>(pusher + 1);
  payload[1] = static_cast<uint8_t>(number >> 8);
  payload[2] = static_cast<uint8_t>(number);
  return payload;
}

// An access unit of one NAL unit (4-byte length), an IDR slice or another slice.
std::vector<uint8_t> AccessUnit(int pusher, int number, size_t size, bool idr) {
  std::vector<uint8_t> unit = Numbered(pusher, number, size);
  std::vector<uint8_t> framed{0, 0, 0, 0, static_cast<uint8_t>(idr ? 0x65 : 0x41)};
  const size_t length = unit.size() + 1;
  framed[0] = static_cast<uint8_t>(length >> 24);
  framed[1] = static_cast<uint8_t>(length >> 16);
  framed[2] = static_cast<uint8_t>(length >> 8);
  framed[3] = static_cast<uint8_t>(length);
  framed.insert(framed.end(), unit.begin(), unit.end());
  return framed;
}

// Notes, on the worker's thread only, the order in which each pusher's packets arrive.
class OrderCheckingMirrorDecoder : public airplay::IMirrorDataDecoder {
 public:
  OrderCheckingMirrorDecoder(std::atomic<int>& decoded, std::atomic<int>& outOfOrder, std::atomic<bool>& open)
      : decoded_(decoded), outOfOrder_(outOfOrder), open_(open), last_(kPushers, -1) {}
  bool Decode(airplay::MirrorPacket& packet) override {
    while (!open_) {  // held until the pushers have filled the queue past its limit
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<uint8_t>& p = packet.payload;
    const size_t at = packet.type == 0 ? 5 : 0;  // past the length and the NAL header
    const int pusher = p[at] - 1;
    const int number = (p[at + 1] << 8) | p[at + 2];
    if (number <= last_[pusher]) {
      ++outOfOrder_;
    }
    last_[pusher] = number;
    ++decoded_;
    return true;
  }

 private:
  std::atomic<int>& decoded_;
  std::atomic<int>& outOfOrder_;
  std::atomic<bool>& open_;
  std::vector<int> last_;
};

TEST(AirPlayProcessorThreadsTest, PushesFromManyThreadsReachTheDecoderInEachThreadsOrderThroughOverflows) {
  constexpr int kPackets = 120;
  constexpr size_t kUnitSize = 160 * 1024;  // the first half of the pushes overflows the 32 MiB queue
  std::atomic<int> decoded{0};
  std::atomic<int> outOfOrder{0};
  std::atomic<bool> open{false};
  std::atomic<int> halfway{0};
  {
    airplay::MirrorDataProcessor processor(
        std::make_unique<OrderCheckingMirrorDecoder>(decoded, outOfOrder, open));
    std::vector<std::thread> pushers;
    for (int t = 0; t < kPushers; ++t) {
      pushers.emplace_back([&, t] {
        for (int n = 0; n < kPackets; ++n) {
          if (n == kPackets / 2 && ++halfway == kPushers) {
            open = true;  // the second half meets a decoding worker
          }
          airplay::MirrorPacket packet;
          if (n % 40 == 0) {
            packet.type = 1;  // a configuration now and then: never dropped
            packet.payload = Numbered(t, n, 64);
          } else {
            packet.payload = AccessUnit(t, n, kUnitSize, n % 10 == 0);
          }
          processor.Push(std::move(packet));
        }
      });
    }
    for (std::thread& pusher : pushers) {
      pusher.join();
    }
    // Destruction ends the worker with packets still waiting.
  }
  EXPECT_GT(decoded.load(), 0);
  EXPECT_LT(decoded.load(), kPushers * kPackets) << "the queue never overflowed";
  EXPECT_EQ(outOfOrder.load(), 0);
}

// Checks that set-up and decoding never overlap, and the order of each pusher's packets.
class OverlapCheckingAudioDecoder : public airplay::IAirtunesDataDecoder {
 public:
  OverlapCheckingAudioDecoder(std::atomic<int>& decoded, std::atomic<int>& overlaps, std::atomic<int>& outOfOrder)
      : decoded_(decoded), overlaps_(overlaps), outOfOrder_(outOfOrder), last_(kPushers, -1) {}
  int Init(const airplay::AirtunesStreamFormat&, int) override {
    Enter();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    Leave();
    return 1;
  }
  bool Decode(std::vector<uint8_t>& bytes, uint32_t, uint32_t) override {
    Enter();
    const int pusher = bytes[0] - 1;
    const int number = (bytes[1] << 8) | bytes[2];
    if (number <= last_[pusher]) {
      ++outOfOrder_;
    }
    last_[pusher] = number;
    ++decoded_;
    Leave();
    return true;
  }

 private:
  void Enter() {
    if (inside_.exchange(true)) {
      ++overlaps_;
    }
  }
  void Leave() { inside_ = false; }

  std::atomic<int>& decoded_;
  std::atomic<int>& overlaps_;
  std::atomic<int>& outOfOrder_;
  std::atomic<bool> inside_{false};
  std::vector<int> last_;
};

TEST(AirPlayProcessorThreadsTest, AudioSetUpWhileOtherThreadsPushNeverMeetsADecode) {
  constexpr int kPackets = 2000;
  constexpr int kAlac = 0x40000;  // 44.1 kHz stereo ALAC: trailing zeros are trimmed
  constexpr int kPcm = 0x4;
  std::atomic<int> decoded{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> outOfOrder{0};
  {
    AirtunesDataProcessor processor(std::make_unique<OverlapCheckingAudioDecoder>(decoded, overlaps, outOfOrder));
    std::atomic<bool> pushing{true};
    std::thread opener([&] {
      for (int i = 0; pushing; ++i) {
        processor.Init(i % 2 == 0 ? kAlac : kPcm, 0, 4096);
      }
    });
    std::vector<std::thread> pushers;
    for (int t = 0; t < kPushers; ++t) {
      pushers.emplace_back([&processor, t] {
        for (int n = 0; n < kPackets; ++n) {
          std::vector<uint8_t> packet = Numbered(t, n, 256);
          packet.push_back(0);  // a trailing zero, trimmed while the format is ALAC
          processor.Push(packet.data(), packet.size(), 0, 0);
        }
      });
    }
    for (std::thread& pusher : pushers) {
      pusher.join();
    }
    pushing = false;
    opener.join();
  }
  EXPECT_GT(decoded.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(outOfOrder.load(), 0);
}

}  // namespace
