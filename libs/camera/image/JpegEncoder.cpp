#include "libs/camera/image/JpegEncoder.h"

#include <cstdlib>

#include "libs/camera/image/JpegErrorJump.h"

std::vector<uint8_t> JpegEncoder::EncodeRgb(const uint8_t* rgb, uint32_t width, uint32_t height, int quality) {
  jpeg_compress_struct encoder{};
  JpegErrorJump errors{};
  encoder.err = errors.Install();
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  // Nothing with a destructor lives between here and the encode's end: longjmp skips no cleanup.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&encoder);
    std::free(memory);
    return {};
  }
  jpeg_create_compress(&encoder);
  jpeg_mem_dest(&encoder, &memory, &size);
  encoder.image_width = width;
  encoder.image_height = height;
  encoder.input_components = 3;
  encoder.in_color_space = JCS_RGB;
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, quality, TRUE);
  jpeg_start_compress(&encoder, TRUE);
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  while (encoder.next_scanline < encoder.image_height) {
    JSAMPROW line = const_cast<uint8_t*>(rgb) + encoder.next_scanline * row;
    jpeg_write_scanlines(&encoder, &line, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  std::vector<uint8_t> jpeg(memory, memory + size);
  std::free(memory);
  return jpeg;
}
