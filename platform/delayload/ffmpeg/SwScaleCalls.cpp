// Forwarders of the libswscale functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
extern "C" {
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(SwScale, "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR))

extern "C" {

void sws_freeContext(struct SwsContext* swsContext) { CORVANE_DELAYED_CALL(SwScale(), sws_freeContext)(swsContext); }

struct SwsContext* sws_getContext(int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                                  enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
                                  const double* param) {
  return CORVANE_DELAYED_CALL(SwScale(), sws_getContext)(srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter,
                                                         dstFilter, param);
}

int sws_scale(struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]) {
  return CORVANE_DELAYED_CALL(SwScale(), sws_scale)(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}

}  // extern "C"
