#pragma once

#include <memory>
#include <mutex>

#include "media/airplay/AirtunesDataProcessor.h"
#include "media/airplay/PCMPlayerCallbacks.h"
#include "platform/airplay/libairplay.h"

// The audio stream's callbacks of one AirPlay service: decoded sound goes to the controller's
// audio player. The library's threads call it.
class AirtunesCallbackTable {
 public:
  AirtunesCallbackTable();
  // Ends a stream still open (and closes the audio player then).
  ~AirtunesCallbackTable();

  AirtunesCallbackTable(const AirtunesCallbackTable&) = delete;
  AirtunesCallbackTable& operator=(const AirtunesCallbackTable&) = delete;

  airplay_audio_callbacks* Callbacks() { return &callbacks_; }

  static int Open(airplay_audio_callbacks* table, int format, int second, int framesPerPacket);
  static void Close(airplay_audio_callbacks* table);
  static void Data(airplay_audio_callbacks* table, const unsigned char* bytes, int length, uint32_t a, uint32_t b);
  static void SetVolume(airplay_audio_callbacks* table, float volume);

 private:
  static AirtunesCallbackTable* Of(airplay_audio_callbacks* table);
  // Ends the stream's processor; true when one was open.
  bool EndStream();

  airplay_audio_callbacks callbacks_{};
  std::mutex mutex_;
  std::unique_ptr<AirtunesDataProcessor> processor_;
  PCMPlayerCallbacks player_{};
};
