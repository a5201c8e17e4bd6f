#include "platform/qrcode/QrGenerator.h"

#include <qrencode.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace {

// Pixels per module, and white modules around the symbol so that scanners find its edge.
constexpr int kModulePixels = 4;
constexpr int kQuietModules = 4;

struct QRcodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

// A 24-bit bottom-up BMP of the symbol with its quiet zone.
std::vector<uint8_t> EncodeBmp(const QRcode& code) {
  const int modules = code.width + 2 * kQuietModules;
  const int side = modules * kModulePixels;
  const int rowBytes = (side * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes) * side;
  std::vector<uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutLittleEndian(out, 54 + pixelBytes, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, side, 4);
  PutLittleEndian(out, side, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, pixelBytes, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  for (int y = side - 1; y >= 0; --y) {
    const int my = y / kModulePixels - kQuietModules;
    for (int x = 0; x < side; ++x) {
      const int mx = x / kModulePixels - kQuietModules;
      const bool dark = mx >= 0 && my >= 0 && mx < code.width && my < code.width &&
                        (code.data[my * code.width + mx] & 1) != 0;
      const uint8_t value = dark ? 0 : 255;
      out.insert(out.end(), {value, value, value});
    }
    out.resize(out.size() + (rowBytes - side * 3), 0);
  }
  return out;
}

bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    CLOG(WARNING) << "cannot create a temporary file beside " << path << ": " << std::strerror(errno);
    return false;
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    written += static_cast<size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != bytes.size() || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    CLOG(WARNING) << "cannot write " << path << ": " << std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

extern "C" int MakeQRCodeVerbose(const char* text, int version, int level, const char* outputPath) {
  if (outputPath == nullptr || *outputPath == '\0') {
    CLOG(WARNING) << "no output path";
    return -1;
  }
  const std::string path = std::string(outputPath) + ".bmp";
  std::unique_ptr<QRcode, QRcodeDeleter> code;
  if (text != nullptr && level >= QR_ECLEVEL_L && level <= QR_ECLEVEL_H && version >= 0) {
    code.reset(QRcode_encodeString(text, version, static_cast<QRecLevel>(level), QR_MODE_8, 1));
  }
  if (!code) {
    // The text is not logged: it may carry the hotspot password.
    CLOG(WARNING) << "cannot encode " << (text ? std::strlen(text) : 0) << " bytes: "
                  << std::strerror(errno) << "; removing " << path;
    ::unlink(path.c_str());
    return -1;
  }
  if (!WriteAtomically(path, EncodeBmp(*code))) {
    ::unlink(path.c_str());
    return -1;
  }
  CLOG(INFO) << "wrote " << path << " (version " << code->version << ")";
  return 0;
}
