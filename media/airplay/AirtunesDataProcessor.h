#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/airplay/IAirtunesDataDecoder.h"

// Queues an audio stream's packets and decodes them on its own worker thread, outside the queue's
// lock. ALAC packets lose their trailing zero bytes; empty packets are dropped (an empty packet
// would drain the decoder). The queue holds at most kMaxQueuedBytes; beyond it the oldest packets
// go. The library's threads call Init and Push; destruction ends the worker and drops what waits.
class AirtunesDataProcessor {
 public:
  static constexpr size_t kMaxQueuedBytes = 32 * 1024 * 1024;

  explicit AirtunesDataProcessor(std::unique_ptr<airplay::IAirtunesDataDecoder> decoder);
  ~AirtunesDataProcessor();

  AirtunesDataProcessor(const AirtunesDataProcessor&) = delete;
  AirtunesDataProcessor& operator=(const AirtunesDataProcessor&) = delete;

  int Init(int bitmask, int second, int framesPerPacket);
  void Push(const uint8_t* bytes, size_t size, uint32_t a, uint32_t b);

  // The bytes of an ALAC packet without its trailing zeros.
  static void TrimTrailingZeros(std::vector<uint8_t>& bytes);

 private:
  struct Packet {
    uint32_t a = 0;
    uint32_t b = 0;
    std::vector<uint8_t> bytes;
  };

  void Run();

  std::unique_ptr<airplay::IAirtunesDataDecoder> decoder_;
  // Held while the decoder is set up or decodes.
  std::mutex decoderMutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Packet> queue_;
  size_t queuedBytes_ = 0;
  airplay::AirtunesStreamFormat format_;
  bool running_ = true;
  std::thread worker_;
};
