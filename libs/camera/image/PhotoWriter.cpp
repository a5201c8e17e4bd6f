#include "libs/camera/image/PhotoWriter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "libs/camera/CaptureNames.h"
#include "libs/camera/RecordText.h"
#include "libs/camera/image/JpegErrorJump.h"
#include "libs/camera/sound/ShutterSound.h"
#include "platform/log/Log.h"

void PhotoWriter::SetResolution(BitmapInfoHeader& header, uint16_t dpi) {
  const int32_t perMetre = static_cast<int32_t>(dpi) * 10000 / 254;
  header.xPelsPerMeter = perMetre;
  header.yPelsPerMeter = perMetre;
}

bool PhotoWriter::Save(const StillPhotoSettings& settings, uint16_t deviceNumber, const BitmapInfoHeader& header,
                       const uint8_t* pixels, std::size_t length) {
  if (pixels == nullptr || header.bitCount != 24 || header.width <= 0 || header.height <= 0 ||
      length < static_cast<std::size_t>(header.width) * 3 * static_cast<std::size_t>(header.height)) {
    CLOG(WARNING) << "no BGR24 picture for the photo";
    return false;
  }
  if (settings.shutterSoundOn != 0) ShutterSound::Play();
  if (settings.fileFormat > 1) return false;
  const bool jpeg = settings.fileFormat == 1;
  const std::string name = FileName(settings, deviceNumber, jpeg ? ".jpg" : ".bmp");
  if (name.empty()) return false;
  const bool written = jpeg ? WriteJpeg(name, header, pixels, settings.jpegQuality, settings.resolution)
                            : WriteBmp(name, header, pixels, length);
  if (!written) {
    CLOG(WARNING) << "the photo " << name << " could not be written";
    std::remove(name.c_str());
    return false;
  }
  CLOG(INFO) << "photo saved: " << name;
  Notify(settings, header, jpeg ? 1 : 0, name);
  return true;
}

std::string PhotoWriter::FileName(const StillPhotoSettings& settings, uint16_t deviceNumber, const char* extension) {
  std::string folder = RecordText::Read(settings.folder);
  if (folder.empty() || !CaptureNames::MakeFolder(folder)) {
    CLOG(WARNING) << "no folder for photos: " << folder;
    return {};
  }
  if (folder.back() != '/') folder += '/';
  const std::string prefix = RecordText::Read(settings.namePrefix);
  std::string name = folder + (prefix.empty() ? std::to_string(deviceNumber) : prefix);
  if (settings.namingMode != 1) name += "-" + CaptureNames::TimeStamp();
  return name + extension;
}

bool PhotoWriter::WriteBmp(const std::string& name, const BitmapInfoHeader& header, const uint8_t* pixels,
                           std::size_t length) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  const uint32_t offset = 14 + sizeof(BitmapInfoHeader);
  const uint32_t fileSize = offset + static_cast<uint32_t>(length);
  uint8_t fileHeader[14] = {'B', 'M'};
  std::memcpy(fileHeader + 2, &fileSize, 4);
  std::memcpy(fileHeader + 10, &offset, 4);
  const bool written = std::fwrite(fileHeader, sizeof fileHeader, 1, file) == 1 &&
                       std::fwrite(&header, sizeof header, 1, file) == 1 &&
                       std::fwrite(pixels, 1, length, file) == length;
  return std::fclose(file) == 0 && written;
}

bool PhotoWriter::WriteJpeg(const std::string& name, const BitmapInfoHeader& header, const uint8_t* pixels,
                            int quality, uint16_t dpi) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  const uint32_t width = static_cast<uint32_t>(header.width);
  const uint32_t height = static_cast<uint32_t>(header.height);
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // The row turned to red-green-blue; the frame itself stays as the host sees it.
  std::vector<uint8_t> rgb(row);
  jpeg_compress_struct encoder{};
  JpegErrorJump errors{};
  encoder.err = errors.Install();
  // Nothing with a destructor is made between here and the compression's end.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&encoder);
    std::fclose(file);
    return false;
  }
  jpeg_create_compress(&encoder);
  jpeg_stdio_dest(&encoder, file);
  encoder.image_width = width;
  encoder.image_height = height;
  encoder.input_components = 3;
  encoder.in_color_space = JCS_RGB;
  jpeg_set_defaults(&encoder);
  encoder.density_unit = 1;
  encoder.X_density = dpi;
  encoder.Y_density = dpi;
  jpeg_set_quality(&encoder, quality, TRUE);
  jpeg_start_compress(&encoder, TRUE);
  while (encoder.next_scanline < height) {
    const uint8_t* bgr = pixels + static_cast<std::size_t>(height - 1 - encoder.next_scanline) * row;
    for (std::size_t i = 0; i < row; i += 3) {
      rgb[i] = bgr[i + 2];
      rgb[i + 1] = bgr[i + 1];
      rgb[i + 2] = bgr[i];
    }
    JSAMPROW line = rgb.data();
    jpeg_write_scanlines(&encoder, &line, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  return std::fclose(file) == 0;
}

void PhotoWriter::Notify(const StillPhotoSettings& settings, const BitmapInfoHeader& header, uint16_t kind,
                         const std::string& name) {
  if (settings.notificationContext == 0 || settings.notificationCallback == nullptr) return;
  PhotoSavedInfo info{};
  info.width = static_cast<uint32_t>(header.width);
  info.height = static_cast<uint32_t>(header.height);
  info.kind = kind;
  std::snprintf(info.path, sizeof info.path, "%s", name.c_str());
  settings.notificationCallback(settings.notificationContext, &info, 0);
}
