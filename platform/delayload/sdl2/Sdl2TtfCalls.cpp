// Forwarders of the SDL2_ttf functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
#include <SDL_ttf.h>

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(Sdl2Ttf, "libSDL2_ttf-2.0.so.0")

extern "C" {

void TTF_CloseFont(TTF_Font* font) { CORVANE_DELAYED_CALL(Sdl2Ttf(), TTF_CloseFont)(font); }

int TTF_Init() { return CORVANE_DELAYED_CALL(Sdl2Ttf(), TTF_Init)(); }

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
  return CORVANE_DELAYED_CALL(Sdl2Ttf(), TTF_OpenFont)(file, ptsize);
}

void TTF_Quit() { CORVANE_DELAYED_CALL(Sdl2Ttf(), TTF_Quit)(); }

SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg) {
  return CORVANE_DELAYED_CALL(Sdl2Ttf(), TTF_RenderUTF8_Solid)(font, text, fg);
}

}  // extern "C"
