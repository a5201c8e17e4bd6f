#pragma once

#include <string>

#include "media/airplay/AirtunesCallbackTable.h"
#include "media/airplay/MirrorCallbackTable.h"
#include "media/airplay/PlaybackServiceTable.h"
#include "platform/airplay/libairplay.h"

// The program's side of one AirPlay connection: the callback tables and the descriptor the
// library is handed for it. Destruction ends its streams (the audio player closes) and leaves
// text mode. Made and freed by the service factory under its lock.
class VXMediaAirPlayService {
 public:
  explicit VXMediaAirPlayService(const std::string& name);

  VXMediaAirPlayService(const VXMediaAirPlayService&) = delete;
  VXMediaAirPlayService& operator=(const VXMediaAirPlayService&) = delete;

  const std::string& Name() const { return name_; }
  AirPlayServiceDescriptor* Descriptor() { return &descriptor_; }

 private:
  // Members are destroyed in reverse: the playback tables, the audio table, then the mirror table.
  std::string name_;
  MirrorCallbackTable mirror_;
  AirtunesCallbackTable audio_;
  PlaybackServiceTable videoPlayback_;
  PlaybackServiceTable audioPlayback_;
  AirPlayServiceDescriptor descriptor_{};
};
