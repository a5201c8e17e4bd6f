// The leak checker of sanitizer builds reads this hook: fontconfig keeps its caches until exit,
// and Qt loads it as soon as a widget measures text. SDL and the D-Bus connection it opens keep
// their process-wide state until SDL_Quit, which the video window never calls.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
