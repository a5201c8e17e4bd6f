#include "picture/decoder/DecoderJob.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "picture/decoder/DecoderReply.h"

namespace {

std::string SizeText(const QSize& size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

}  // namespace

DecoderJob::DecoderJob(PictureFit::Kind kind, int64_t memoryBytes, QString suffix)
    : kind_(kind), memoryBytes_(memoryBytes), suffix_(std::move(suffix)) {}

bool DecoderJob::ReadInput(QByteArray& bytes) {
  struct stat file {};
  if (::fstat(kInput, &file) != 0 || file.st_size > PictureFit::kMaxFileBytes) {
    return false;
  }
  // One byte more than it holds tells a file that grew meanwhile.
  bytes.resize(static_cast<int>(file.st_size + 1));
  int64_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(kInput, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    filled += got;
  }
  bytes.resize(static_cast<int>(filled));
  return filled <= file.st_size;
}

void DecoderJob::LimitMemory() const {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) {
      pages = 0;
    }
    std::fclose(statm);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                       static_cast<rlim_t>(memoryBytes_);
  const rlimit bound{limit, limit};
  ::setrlimit(RLIMIT_AS, &bound);
}

QImage DecoderJob::Paintable(QImage image, const QSize& size) {
  // Turned into 8 bits a channel first: a 16-bit picture is scaled at half the memory.
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != format) {
    image = image.convertToFormat(format);
  }
  if (!image.isNull() && image.size() != size) {
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

std::string DecoderJob::Store(const QImage& image) {
  struct stat memory {};
  const std::size_t row = static_cast<std::size_t>(image.width()) * 4;
  const std::size_t bytes = row * static_cast<std::size_t>(image.height());
  if (::fstat(kPixels, &memory) != 0 || bytes > static_cast<std::size_t>(memory.st_size)) {
    return "no shared memory for a picture of " + SizeText(image.size());
  }
  // Every page is written: taken at once rather than one fault each.
  void* pixels = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, kPixels, 0);
  if (pixels == MAP_FAILED) {
    return std::string("the shared memory cannot be mapped: ") + std::strerror(errno);
  }
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(static_cast<uchar*>(pixels) + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
  }
  ::munmap(pixels, bytes);
  return std::string();
}

std::string DecoderJob::Prepare() {
  QByteArray bytes;
  if (!ReadInput(bytes)) {
    return DecoderReply::Refused("a picture file that cannot be read or is larger than " +
                                 std::to_string(PictureFit::kMaxFileBytes) + " bytes");
  }
  scan_ = PictureScan::Of(bytes, suffix_);
  return scan_.Passed() ? std::string() : DecoderReply::Refused(scan_.Refusal());
}

bool DecoderJob::DrawsText() const { return scan_.Format() == "svg"; }

std::string DecoderJob::Decode() {
  QBuffer buffer;
  buffer.setData(scan_.Bytes());
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, scan_.Format());
  // The decoder is the scanned format's, whatever its own guess; the EXIF turn is the program's.
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(false);
  // Loads the format's decoder, so that the budget counts from what the helper maps with it.
  reader.supportsOption(QImageIOHandler::Size);
  LimitMemory();
  // From the header alone, where the decoder reads one: nothing is decoded before it has passed.
  QSize stored = reader.size();
  for (const QSize& header : {stored, scan_.Canvas()}) {
    if (!header.isEmpty() && !PictureFit::IsDecodable(header)) {
      return DecoderReply::Refused("picture of " + SizeText(header) + " refused");
    }
  }
  if (scan_.ScalesWhileDecoding() && stored.isValid() && PictureFit::SizeFor(kind_, stored) != stored) {
    reader.setScaledSize(PictureFit::SizeFor(kind_, stored));
  }
  QImage image = reader.read();
  if (image.isNull()) {
    return DecoderReply::Refused("unreadable picture: " + reader.errorString().toStdString());
  }
  if (!scan_.ScalesWhileDecoding() || !stored.isValid()) {
    stored = image.size();
    if (!PictureFit::IsDecodable(stored)) {
      return DecoderReply::Refused("picture of " + SizeText(stored) + " refused");
    }
  }
  image = Paintable(std::move(image), PictureFit::SizeFor(kind_, stored));
  if (image.isNull()) {
    return DecoderReply::Refused("no memory to make the picture of " + SizeText(stored) + " paintable");
  }
  const std::string unstored = Store(image);
  if (!unstored.empty()) {
    return DecoderReply::Refused(unstored);
  }
  return DecoderReply::Decoded(image.hasAlphaChannel(), image.size(), stored);
}
