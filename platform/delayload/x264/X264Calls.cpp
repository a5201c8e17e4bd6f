// Forwarders of the libx264 functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
#include <cstdint>

extern "C" {
#include <x264.h>
}

#include "platform/delayload/DelayedCall.h"

// The library's file name carries the build number of its interface.
#define CORVANE_X264_BUILD_TEXT(build) CORVANE_DELAYED_TEXT(build)

CORVANE_DELAYED_LIBRARY(X264, "libx264.so." CORVANE_X264_BUILD_TEXT(X264_BUILD))

extern "C" {

void x264_encoder_close(x264_t* a0) { CORVANE_DELAYED_CALL(X264(), x264_encoder_close)(a0); }

int x264_encoder_encode(x264_t* a0, x264_nal_t** pp_nal, int* pi_nal, x264_picture_t* pic_in, x264_picture_t* pic_out) {
  return CORVANE_DELAYED_CALL(X264(), x264_encoder_encode)(a0, pp_nal, pi_nal, pic_in, pic_out);
}

x264_t* x264_encoder_open(x264_param_t* a0) { return CORVANE_DELAYED_CALL(X264(), x264_encoder_open)(a0); }

int x264_param_apply_profile(x264_param_t* a0, const char* profile) {
  return CORVANE_DELAYED_CALL(X264(), x264_param_apply_profile)(a0, profile);
}

int x264_param_default_preset(x264_param_t* a0, const char* preset, const char* tune) {
  return CORVANE_DELAYED_CALL(X264(), x264_param_default_preset)(a0, preset, tune);
}

int x264_picture_alloc(x264_picture_t* pic, int i_csp, int i_width, int i_height) {
  return CORVANE_DELAYED_CALL(X264(), x264_picture_alloc)(pic, i_csp, i_width, i_height);
}

void x264_picture_clean(x264_picture_t* pic) { CORVANE_DELAYED_CALL(X264(), x264_picture_clean)(pic); }

void x264_picture_init(x264_picture_t* pic) { CORVANE_DELAYED_CALL(X264(), x264_picture_init)(pic); }

}  // extern "C"
