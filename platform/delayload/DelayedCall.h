#pragma once

#include "platform/delayload/DelayedLibrary.h"

// Defines `accessor()`, the delayed library of file name `soname`, for the forwarders of one source.
#define CORVANE_DELAYED_LIBRARY(accessor, soname)    \
  namespace {                                        \
  platform::DelayedLibrary& accessor() {             \
    static platform::DelayedLibrary library(soname); \
    return library;                                  \
  }                                                  \
  }

// The function `name` of `library` (a platform::DelayedLibrary), typed as the library's header
// declares it; looked up once per forwarder. A forwarder is an extern "C" definition with the
// header's signature, so that the compiler checks it against the declaration:
//   extern "C" int SDL_ShowCursor(int toggle) { return CORVANE_DELAYED_CALL(Sdl2(), SDL_ShowCursor)(toggle); }
// `name` may be a macro that renames the function (x264 puts its build number into some names).
#define CORVANE_DELAYED_CALL(library, name) CORVANE_DELAYED_CALL_NAMED(library, name, CORVANE_DELAYED_TEXT(name))
#define CORVANE_DELAYED_TEXT(name) #name
#define CORVANE_DELAYED_CALL_NAMED(library, name, text)                                     \
  ([]() -> decltype(&name) {                                                               \
    static const auto function = reinterpret_cast<decltype(&name)>((library).Symbol(text)); \
    return function;                                                                       \
  }())
