#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one JPEG (an MJPG sample) with libjpeg-turbo into bottom-up BGR24 rows. libjpeg's errors
// end the decode through its error manager instead of ending the process. Stateless; any thread.
class JpegDecoder {
 public:
  // Decodes into `out` (width x height x 3 bytes); false, logged by the caller, when the data is
  // no JPEG, ends early, is damaged, or is not width x height. Stray bytes before a marker, which
  // some cameras pad their frames with, cost nothing of the picture and are let through.
  static bool DecodeBottomUpBgr(const uint8_t* jpeg, std::size_t length, uint32_t width, uint32_t height,
                                uint8_t* out);
};
