#include "platform/boardeye/PictureWarp.h"

#include <cmath>
#include <cstddef>
#include <cstring>

void PictureWarp::Render(unsigned char* output, int outWidth, int outHeight) const {
  const std::size_t stride = static_cast<std::size_t>(sourceWidth) * 3;
  for (int v = 0; v < outHeight; ++v) {
    unsigned char* out = output + static_cast<std::size_t>(v) * outWidth * 3;
    for (int u = 0; u < outWidth; ++u, out += 3) {
      double cx = 0, cy = 0, sx = 0, sy = 0;
      if (!outputToCamera.Apply(u, v, &cx, &cy)) {
        std::memset(out, 0, 3);
        continue;
      }
      lens.Distort(cx, cy, &sx, &sy);
      if (!(sx >= 0 && sy >= 0 && sx <= sourceWidth - 1 && sy <= sourceHeight - 1)) {
        std::memset(out, 0, 3);
        continue;
      }
      const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
      const int x1 = x0 + 1 < sourceWidth ? x0 + 1 : x0, y1 = y0 + 1 < sourceHeight ? y0 + 1 : y0;
      const double ax = sx - x0, ay = sy - y0;
      const unsigned char* p00 = source + y0 * stride + x0 * 3;
      const unsigned char* p01 = source + y0 * stride + x1 * 3;
      const unsigned char* p10 = source + y1 * stride + x0 * 3;
      const unsigned char* p11 = source + y1 * stride + x1 * 3;
      for (int c = 0; c < 3; ++c) {
        const double top = p00[c] + (p01[c] - p00[c]) * ax;
        const double bottom = p10[c] + (p11[c] - p10[c]) * ax;
        out[c] = static_cast<unsigned char>(std::lround(top + (bottom - top) * ay));
      }
    }
  }
}
