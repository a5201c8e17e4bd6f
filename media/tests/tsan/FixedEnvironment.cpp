#include "media/SDLMediaEnvironment.h"

// The ThreadSanitizer build leaves out the language and Qt: English, the test program's folder
// (where the build copies the pictures) and a plain screen.
int SDLMediaEnvironment::LanguageType() { return 0; }

std::string SDLMediaEnvironment::ProgramDirectory() { return CORVANE_BINARY_DIR "/tests"; }

double SDLMediaEnvironment::DevicePixelRatio() { return 1.0; }
