// The leak checker of sanitizer builds reads this hook: fontconfig keeps its caches until exit,
// and Qt loads it as soon as a widget measures text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
