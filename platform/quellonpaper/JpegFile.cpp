#include "platform/quellonpaper/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>  // after <cstdio>: it names FILE without declaring it

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// setjmp of the call that started the work. Only libjpeg's C frames lie between, so no
// destructor is skipped; the state the jump returns to lives in memory libjpeg also sees.
struct JpegErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

// Recoverable damage is worked around by libjpeg; its messages would only reach stderr.
void IgnoreJpegMessage(j_common_ptr) {}

jpeg_error_mgr* JumpingErrors(JpegErrorJump& error) {
  jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
  manager->error_exit = JumpOnJpegError;
  manager->output_message = IgnoreJpegMessage;
  return manager;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool Decode(FILE* file, RgbImage& image) {
  jpeg_decompress_struct info;
  JpegErrorJump error;
  info.err = JumpingErrors(error);
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&info);
  const size_t pixels = static_cast<size_t>(info.output_width) * info.output_height;
  if (pixels == 0 || pixels > JpegFile::kMaxPixels || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.resize(pixels * 3);
  jpeg_start_decompress(&info);
  const size_t stride = static_cast<size_t>(image.width) * 3;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.pixels.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool Encode(FILE* file, const RgbImage& image, int quality) {
  jpeg_compress_struct info;
  JpegErrorJump error;
  info.err = JumpingErrors(error);
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(image.width) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image.pixels.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool JpegFile::Read(const char* path, RgbImage& image) {
  image = RgbImage();
  FilePtr file(std::fopen(path, "rbe"));
  if (!file || !Decode(file.get(), image)) {
    image = RgbImage();
    return false;
  }
  return true;
}

bool JpegFile::Write(const char* path, const RgbImage& image, int quality) {
  if (image.PixelCount() == 0 || image.pixels.size() != image.PixelCount() * 3) {
    return false;
  }
  FILE* file = std::fopen(path, "wbe");
  if (file == nullptr) {
    return false;
  }
  const bool encoded = Encode(file, image, quality);
  // fclose flushes the last block: a full disk shows here.
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    std::remove(path);
    return false;
  }
  return true;
}
