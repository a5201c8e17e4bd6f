// The leak checker of sanitizer builds reads this hook in every test program that links it.
// - fontconfig keeps its caches until exit, and Qt loads it as soon as a widget measures text.
// - The X11 platform of Qt, and SDL, keep their D-Bus connection until exit.
// - SDL keeps its process-wide state until SDL_Quit, which the video window never calls.
// - Qt never frees the touch devices the tests make.
// - libXext's record of an extension on a display, which its close hook frees, was once found
//   unreachable at exit after the capture thread and the keep-awake opened their displays at the
//   same time; it is Xlib's own bookkeeping (a display we fail to close shows as a leak from
//   XOpenDisplay).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libSDL2-2.0.so\n"
         "leak:createTouchDevice\n"
         "leak:XextAddDisplay\n";
}
