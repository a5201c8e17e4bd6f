// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit and Qt loads
// it as soon as a widget measures text; the X11 platform keeps its D-Bus connection.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
