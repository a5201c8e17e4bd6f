#pragma once

#include "platform/airplay/libairplay.h"

// The URL playback callbacks of one AirPlay service, for video or for audio URLs. The receiver
// plays no URL: it shows the unsupported-operation text, tells the phone and refuses. The
// library's threads call it.
class PlaybackServiceTable {
 public:
  enum class Kind { kVideo, kAudio };

  explicit PlaybackServiceTable(Kind kind);
  // Leaves text mode.
  ~PlaybackServiceTable();

  PlaybackServiceTable(const PlaybackServiceTable&) = delete;
  PlaybackServiceTable& operator=(const PlaybackServiceTable&) = delete;

  airplay_playback_callbacks* Callbacks() { return &callbacks_; }

  static int PlayVideoUrl(airplay_playback_callbacks* table, const char* url, float position);
  static int PlayAudioUrl(airplay_playback_callbacks* table, const char* url, float position);
  static void Stop(airplay_playback_callbacks* table);

 private:
  airplay_playback_callbacks callbacks_{};
};
