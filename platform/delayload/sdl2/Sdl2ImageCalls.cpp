// Forwarders of the SDL2_image functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
#include <SDL_image.h>

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(Sdl2Image, "libSDL2_image-2.0.so.0")

extern "C" {

SDL_Surface* IMG_Load(const char* file) { return CORVANE_DELAYED_CALL(Sdl2Image(), IMG_Load)(file); }

}  // extern "C"
