// A stand-in for WPS Office's presentation library, for end-to-end tests: it reports an open
// presentation with a non-ASCII file name while its switch (fakewps_SetOpen) is on.
#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> open{false};
const char16_t kFileName[] = u"\u8BFE\u4EF6 lesson.pptx";  // "课件 lesson.pptx"

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fakewps_SetOpen(bool value) { open = value; }
__attribute__((visibility("default"))) bool wps_CheckOpenStatus() { return open; }
__attribute__((visibility("default"))) int wps_StartSlideShow() { return open ? 1 : 0; }
__attribute__((visibility("default"))) int wps_StopSlideShow() { return open ? 1 : 0; }
__attribute__((visibility("default"))) void wps_GetFileName(char16_t* buffer) {
  if (open) std::memcpy(buffer, kFileName, sizeof(kFileName));
}
__attribute__((visibility("default"))) void wps_PrevSlide() {}
__attribute__((visibility("default"))) void wps_NextSlide() {}
}
