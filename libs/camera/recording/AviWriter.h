#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/log/LogRateLimit.h"

struct AVFormatContext;
struct AVPacket;

// One AVI file written through libavformat: a video stream whose samples are stored as they come
// (MJPG copied, bottom-up BGR24 rows, YUY2) and, optionally, a 16-bit PCM stream. Video samples are
// placed by the time they arrive, so the file lasts as long as the recording did. Not thread-safe:
// its owner serializes the calls.
class AviWriter {
 public:
  struct Video {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t formatCode = 0;  // 0 bottom-up BGR24, 1 MJPG, 2 YUY2
    int64_t frameInterval = 0;  // in 100-ns units; 0 for 10 frames a second
  };
  struct Audio {
    int sampleRate = 0;
    int channels = 0;
  };

  // Creates or replaces `name` and writes the file's header. Null on failure, and then a file that
  // was not there before is removed again; one that was there is left as it is when the failure
  // came before it was opened.
  static std::unique_ptr<AviWriter> Create(const std::string& name, const Video& video, const Audio* audio);
  // Closes the file of a failed start and removes it, unless it replaced a file that was there.
  static void Discard(std::unique_ptr<AviWriter>& writer);
  // Writes the index and closes the file.
  ~AviWriter();

  bool WriteVideo(const uint8_t* data, std::size_t length);
  // Interleaved signed 16-bit samples, as many as `length` holds.
  bool WriteAudio(const uint8_t* data, std::size_t length);

  const std::string& Name() const { return name_; }

 private:
  explicit AviWriter(std::string name);
  bool Open(const Video& video, const Audio* audio);
  bool Write(int streamIndex, const uint8_t* data, std::size_t length, int64_t pts, int64_t duration);

  const std::string name_;
  bool replaced_ = false;
  AVFormatContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool headerWritten_ = false;
  int audioFrameBytes_ = 0;
  std::chrono::steady_clock::time_point start_;
  int64_t lastVideoPts_ = -1;
  int64_t audioSamples_ = 0;
  platform::LogRateLimit writeLog_{5, std::chrono::seconds(10)};
};
