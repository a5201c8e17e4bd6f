#include "libs/camera/sound/SdlAudio.h"

#include <SDL.h>

#include <mutex>

namespace {

std::mutex& SdlAudioLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool SdlAudio::Take(std::string& why) {
  std::lock_guard<std::mutex> guard(SdlAudioLock());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  why = SDL_GetError();
  return false;
}

void SdlAudio::Give() {
  std::lock_guard<std::mutex> guard(SdlAudioLock());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
