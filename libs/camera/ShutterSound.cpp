#include "libs/camera/ShutterSound.h"

#include <atomic>

#include "platform/log/Log.h"

namespace {

std::atomic<uint64_t> shutterPlays{0};

}  // namespace

void ShutterSound::Play() {
  if (shutterPlays.fetch_add(1) == 0) CLOG(INFO) << "no sound output for the shutter sound; photos are taken silently";
}

uint64_t ShutterSound::Plays() { return shutterPlays.load(); }
