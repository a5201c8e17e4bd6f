#include "libs/camera/image/JpegDecoder.h"

#include "libs/camera/image/JpegErrorJump.h"

bool JpegDecoder::DecodeBottomUpBgr(const uint8_t* jpeg, std::size_t length, uint32_t width, uint32_t height,
                                    uint8_t* out) {
  if (jpeg == nullptr || length == 0) return false;
  jpeg_decompress_struct decoder{};
  JpegErrorJump errors{};
  decoder.err = errors.Install();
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
  const bool whole = !errors.damaged;
  jpeg_destroy_decompress(&decoder);
  return whole;
}
