#include "media/SDLProcessSetup.h"

#include <SDL.h>

void SDLProcessSetup::BeforeInit() {
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}
