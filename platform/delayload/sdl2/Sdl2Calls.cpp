// Forwarders of the SDL2 functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
#include <SDL.h>

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(Sdl2, "libSDL2-2.0.so.0")

extern "C" {

void SDL_ClearQueuedAudio(SDL_AudioDeviceID dev) { CORVANE_DELAYED_CALL(Sdl2(), SDL_ClearQueuedAudio)(dev); }

void SDL_CloseAudio() { CORVANE_DELAYED_CALL(Sdl2(), SDL_CloseAudio)(); }

void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) { CORVANE_DELAYED_CALL(Sdl2(), SDL_CloseAudioDevice)(dev); }

SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth, Uint32 format) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_CreateRGBSurfaceWithFormat)(flags, width, height, depth, format);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_CreateRenderer)(window, index, flags);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_CreateTexture)(renderer, format, access, w, h);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_CreateTextureFromSurface)(renderer, surface);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_CreateWindow)(title, x, y, w, h, flags);
}

void SDL_Delay(Uint32 ms) { CORVANE_DELAYED_CALL(Sdl2(), SDL_Delay)(ms); }

void SDL_DestroyRenderer(SDL_Renderer* renderer) { CORVANE_DELAYED_CALL(Sdl2(), SDL_DestroyRenderer)(renderer); }

void SDL_DestroyTexture(SDL_Texture* texture) { CORVANE_DELAYED_CALL(Sdl2(), SDL_DestroyTexture)(texture); }

void SDL_DestroyWindow(SDL_Window* window) { CORVANE_DELAYED_CALL(Sdl2(), SDL_DestroyWindow)(window); }

int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 color) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_FillRect)(dst, rect, color);
}

void SDL_FreeSurface(SDL_Surface* surface) { CORVANE_DELAYED_CALL(Sdl2(), SDL_FreeSurface)(surface); }

void SDL_FreeWAV(Uint8* audio_buf) { CORVANE_DELAYED_CALL(Sdl2(), SDL_FreeWAV)(audio_buf); }

SDL_AudioStatus SDL_GetAudioStatus() { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetAudioStatus)(); }

const char* SDL_GetCurrentVideoDriver() { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetCurrentVideoDriver)(); }

int SDL_GetDesktopDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetDesktopDisplayMode)(displayIndex, mode);
}

const char* SDL_GetError() { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetError)(); }

const char* SDL_GetHint(const char* name) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetHint)(name); }

int SDL_GetNumRenderDrivers() { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetNumRenderDrivers)(); }

Uint32 SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetQueuedAudioSize)(dev);
}

int SDL_GetRenderDriverInfo(int index, SDL_RendererInfo* info) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetRenderDriverInfo)(index, info);
}

int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetRendererInfo)(renderer, info);
}

Uint32 SDL_GetWindowFlags(SDL_Window* window) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetWindowFlags)(window); }

Uint32 SDL_GetWindowID(SDL_Window* window) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_GetWindowID)(window); }

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  CORVANE_DELAYED_CALL(Sdl2(), SDL_GetWindowSize)(window, w, h);
}

int SDL_InitSubSystem(Uint32 flags) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_InitSubSystem)(flags); }

SDL_AudioSpec* SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_LoadWAV_RW)(src, freesrc, spec, audio_buf, audio_len);
}

void SDL_MinimizeWindow(SDL_Window* window) { CORVANE_DELAYED_CALL(Sdl2(), SDL_MinimizeWindow)(window); }

void SDL_MixAudio(Uint8* dst, const Uint8* src, Uint32 len, int volume) {
  CORVANE_DELAYED_CALL(Sdl2(), SDL_MixAudio)(dst, src, len, volume);
}

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_OpenAudio)(desired, obtained);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_OpenAudioDevice)(device, iscapture, desired, obtained, allowed_changes);
}

void SDL_PauseAudio(int pause_on) { CORVANE_DELAYED_CALL(Sdl2(), SDL_PauseAudio)(pause_on); }

void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
  CORVANE_DELAYED_CALL(Sdl2(), SDL_PauseAudioDevice)(dev, pause_on);
}

int SDL_PushEvent(SDL_Event* event) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_PushEvent)(event); }

int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_QueueAudio)(dev, data, len);
}

void SDL_QuitSubSystem(Uint32 flags) { CORVANE_DELAYED_CALL(Sdl2(), SDL_QuitSubSystem)(flags); }

SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_RWFromConstMem)(mem, size);
}

void SDL_RaiseWindow(SDL_Window* window) { CORVANE_DELAYED_CALL(Sdl2(), SDL_RaiseWindow)(window); }

Uint32 SDL_RegisterEvents(int numevents) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_RegisterEvents)(numevents); }

int SDL_RenderClear(SDL_Renderer* renderer) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_RenderClear)(renderer); }

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_RenderCopy)(renderer, texture, srcrect, dstrect);
}

int SDL_RenderCopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect,
                     const double angle, const SDL_Point* center, const SDL_RendererFlip flip) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_RenderCopyEx)(renderer, texture, srcrect, dstrect, angle, center, flip);
}

void SDL_RenderPresent(SDL_Renderer* renderer) { CORVANE_DELAYED_CALL(Sdl2(), SDL_RenderPresent)(renderer); }

SDL_bool SDL_SetHint(const char* name, const char* value) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_SetHint)(name, value);
}

SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_SetHintWithPriority)(name, value, priority);
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_SetRenderDrawColor)(renderer, r, g, b, a);
}

int SDL_SetSurfaceBlendMode(SDL_Surface* surface, SDL_BlendMode blendMode) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_SetSurfaceBlendMode)(surface, blendMode);
}

int SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blendMode) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_SetTextureBlendMode)(texture, blendMode);
}

void SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon) {
  CORVANE_DELAYED_CALL(Sdl2(), SDL_SetWindowIcon)(window, icon);
}

void SDL_ShowWindow(SDL_Window* window) { CORVANE_DELAYED_CALL(Sdl2(), SDL_ShowWindow)(window); }

int SDL_UpdateYUVTexture(SDL_Texture* texture, const SDL_Rect* rect, const Uint8* Yplane, int Ypitch,
                         const Uint8* Uplane, int Upitch, const Uint8* Vplane, int Vpitch) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_UpdateYUVTexture)(texture, rect, Yplane, Ypitch, Uplane, Upitch, Vplane,
                                                            Vpitch);
}

int SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  return CORVANE_DELAYED_CALL(Sdl2(), SDL_UpperBlit)(src, srcrect, dst, dstrect);
}

int SDL_WaitEvent(SDL_Event* event) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_WaitEvent)(event); }

void* SDL_memset(void* dst, int c, size_t len) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_memset)(dst, c, len); }

int SDL_strcmp(const char* str1, const char* str2) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_strcmp)(str1, str2); }

}  // extern "C"
