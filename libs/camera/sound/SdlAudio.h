#pragma once

#include <string>

// SDL's audio subsystem for the library's players, which take it and give it back from threads
// of their own: SDL counts its users without guarding that count, so the library guards it.
class SdlAudio {
 public:
  // False, with SDL's reason in `why`, when no audio driver starts.
  static bool Take(std::string& why);
  static void Give();
};
