// The leak checker of sanitizer builds reads this hook: fontconfig keeps its caches until exit,
// and Qt loads it as soon as a widget measures text. SDL and the D-Bus connection it opens keep
// their process-wide state until SDL_Quit, which the video window never calls. libXext's record of
// an extension on a display, which its close hook frees, was once found unreachable at exit after
// the capture thread and the keep-awake opened their displays at the same time; it is Xlib's own
// bookkeeping (a display we fail to close shows as a leak from XOpenDisplay).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:XextAddDisplay\n";
}
