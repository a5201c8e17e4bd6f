#include "media/SDLRenderProbe.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "core/notify/Singleton.h"
#include "media/SDLMessageThread.h"
#include "platform/log/Log.h"

namespace {

constexpr auto kProbeLimit = std::chrono::seconds(10);

// On the SDL thread.
bool RendererCanBeMade() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    CLOG(WARNING) << "no display to draw on (SDL video driver " << (driver != nullptr ? driver : "none") << ")";
    return false;
  }
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1, SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    CLOG(WARNING) << "SDL_CreateWindow: " << SDL_GetError();
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    CLOG(WARNING) << "the " << driver << " display cannot draw: " << SDL_GetError();
    SDL_DestroyWindow(window);
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  CLOG(INFO) << "the " << driver << " display draws with the " << info.name << " renderer";
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return true;
}

}  // namespace

bool SDLRenderProbe::CanRender() {
  SDLMessageThread* thread = Singleton<SDLMessageThread>::Instance();
  if (!thread->Start()) {
    CLOG(WARNING) << "SDL video is not available";
    return false;
  }
  return thread->Call(RendererCanBeMade, kProbeLimit);
}
