#pragma once

#include <memory>
#include <mutex>

#include "media/airplay/MirrorDataProcessor.h"
#include "media/airplay/YUVRenderCallback.h"
#include "platform/airplay/libairplay.h"

// The mirror stream's callbacks of one AirPlay service: the library opens the stream, hands it
// packets and closes it; decoded pictures go to AirPlayController::DisplayFrame. The library's
// threads call it.
class MirrorCallbackTable {
 public:
  MirrorCallbackTable();
  ~MirrorCallbackTable();

  MirrorCallbackTable(const MirrorCallbackTable&) = delete;
  MirrorCallbackTable& operator=(const MirrorCallbackTable&) = delete;

  // What the library is given.
  airplay_mirror_callbacks* Callbacks() { return &callbacks_; }

  static AirPlayMirrorConfig GetConfig(airplay_mirror_callbacks* table);
  static void* Open(airplay_mirror_callbacks* table);
  static void Close(airplay_mirror_callbacks* table);
  static void Data(airplay_mirror_callbacks* table, const AirPlayMirrorPacket* packet);

 private:
  static MirrorCallbackTable* Of(airplay_mirror_callbacks* table);

  airplay_mirror_callbacks callbacks_{};
  std::mutex mutex_;
  std::unique_ptr<airplay::MirrorDataProcessor> processor_;
  YUVRenderCallback render_{};
};
