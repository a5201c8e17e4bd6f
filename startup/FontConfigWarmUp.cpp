#include "startup/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <system_error>

#include "platform/log/Log.h"

FontConfigWarmUp::FontConfigWarmUp() {
  try {
    thread_ = std::thread([] {
      pthread_setname_np(pthread_self(), "FontConfig");
      // The library keeps what it read as its current configuration, which Qt's font database takes.
      if (!FcInit()) {
        CLOG(WARNING) << "the font configuration could not be read";
      }
    });
  } catch (const std::system_error& e) {
    CLOG(WARNING) << "the font configuration is read later: " << e.what();
  }
}

FontConfigWarmUp::~FontConfigWarmUp() { Wait(); }

void FontConfigWarmUp::Wait() {
  if (thread_.joinable()) {
    thread_.join();
  }
}
