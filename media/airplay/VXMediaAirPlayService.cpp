#include "media/airplay/VXMediaAirPlayService.h"

VXMediaAirPlayService::VXMediaAirPlayService(const std::string& name)
    : name_(name),
      videoPlayback_(PlaybackServiceTable::Kind::kVideo),
      audioPlayback_(PlaybackServiceTable::Kind::kAudio) {
  descriptor_.audio = audio_.Callbacks();
  descriptor_.mirror = mirror_.Callbacks();
  descriptor_.video_playback = videoPlayback_.Callbacks();
  descriptor_.audio_playback = audioPlayback_.Callbacks();
  descriptor_.owner = this;
}
