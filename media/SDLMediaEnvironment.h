#pragma once

#include <string>

// What the video window reads of the rest of the program: the user's language, the program's
// folder and the screen's device pixel ratio. Any thread.
class SDLMediaEnvironment {
 public:
  // 0 English, 1 simplified Chinese, 2 traditional Chinese.
  static int LanguageType();
  // The folder of the running program, without a trailing separator.
  static std::string ProgramDirectory();
  // 1.0 without a Qt application.
  static double DevicePixelRatio();
};
