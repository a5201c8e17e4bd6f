#include "libs/camera/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's error exit must not return; it jumps back to the decode, which then gives up.
struct JumpingErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JumpOut(j_common_ptr decoder) {
  std::longjmp(reinterpret_cast<JumpingErrorManager*>(decoder->err)->jump, 1);
}

// Warnings (a damaged stream that libjpeg would fill in grey) are counted, not printed.
void CountWarning(j_common_ptr decoder, int level) {
  if (level < 0) ++decoder->err->num_warnings;
}

}  // namespace

bool JpegDecoder::DecodeBottomUpBgr(const uint8_t* jpeg, std::size_t length, uint32_t width, uint32_t height,
                                    uint8_t* out) {
  if (jpeg == nullptr || length == 0) return false;
  jpeg_decompress_struct decoder{};
  JumpingErrorManager errors{};
  decoder.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOut;
  errors.manager.emit_message = CountWarning;
  // Nothing with a destructor lives between here and the decode's end: longjmp skips no cleanup.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, jpeg, static_cast<unsigned long>(length));
  if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK || decoder.image_width != width ||
      decoder.image_height != height) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  decoder.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&decoder);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = out + (height - 1 - decoder.output_scanline) * rowBytes;
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  jpeg_finish_decompress(&decoder);
  const bool whole = decoder.err->num_warnings == 0;
  jpeg_destroy_decompress(&decoder);
  return whole;
}
