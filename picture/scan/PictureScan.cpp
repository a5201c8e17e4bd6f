#include "picture/scan/PictureScan.h"

#include <algorithm>
#include <cstring>

#include "picture/scan/BitmapScan.h"
#include "picture/scan/BoundedInflate.h"
#include "picture/scan/GifScan.h"
#include "picture/scan/IconScan.h"
#include "picture/scan/JpegScan.h"
#include "picture/scan/PngScan.h"
#include "picture/scan/ScanBytes.h"
#include "picture/scan/SvgScan.h"
#include "picture/scan/TextHeaderScan.h"
#include "picture/scan/TiffScan.h"
#include "picture/scan/WebpScan.h"

namespace {

bool IsSniffSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An XML document whose root element is <svg>: after a byte-order mark, space, the XML
// declaration, comments and a document type, as the SVG reader itself looks for it.
bool LooksLikeSvg(const ScanBytes& bytes) {
  const ScanBytes head = bytes.Slice(0, 4096);
  const QByteArray text(reinterpret_cast<const char*>(head.Data()), static_cast<int>(head.Size()));
  const int start = text.indexOf('<');
  if (start < 0) {
    return false;
  }
  for (int i = 0; i < start; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (!IsSniffSpace(c) && !(i < 3 && (c == 0xEF || c == 0xBB || c == 0xBF))) {
      return false;
    }
  }
  return text.indexOf("<svg") >= 0;
}

bool IsPnm(const ScanBytes& bytes) {
  return bytes.U8(0) == 'P' && bytes.U8(1) >= '1' && bytes.U8(1) <= '6' && IsSniffSpace(bytes.U8(2));
}

}  // namespace

QByteArray PictureScan::FormatOf(const QByteArray& data, const QString& suffix) {
  const ScanBytes bytes(data);
  if (bytes.Matches(0, "\xFF\xD8\xFF", 3)) return "jpeg";
  if (bytes.Matches(0, "\x89PNG\r\n\x1A\n", 8)) return "png";
  if (bytes.Matches(0, "GIF87a", 6) || bytes.Matches(0, "GIF89a", 6)) return "gif";
  if (bytes.Matches(0, "BM", 2)) return "bmp";
  if (bytes.Matches(0, "II*\0", 4) || bytes.Matches(0, "MM\0*", 4) || bytes.Matches(0, "II+\0", 4) ||
      bytes.Matches(0, "MM\0+", 4)) {
    return "tiff";
  }
  if (bytes.Matches(0, "RIFF", 4) && bytes.Matches(8, "WEBP", 4)) return "webp";
  if (bytes.Matches(0, "icns", 4)) return "icns";
  if (bytes.Matches(0, "\x8AMNG\r\n\x1A\n", 8)) return "mng";
  if (bytes.Matches(0, "\x1F\x8B", 2)) return "svgz";
  if (bytes.Matches(0, "/* XPM */", 9)) return "xpm";
  if (bytes.Matches(0, "#define", 7)) return "xbm";
  if (IsPnm(bytes)) {
    const uint32_t kind = bytes.U8(1);
    return kind == '1' || kind == '4' ? "pbm" : kind == '2' || kind == '5' ? "pgm" : "ppm";
  }
  if (LooksLikeSvg(bytes)) return "svg";
  // No signature: the name tells. A TGA may well begin as an icon does.
  const QString name = suffix.toLower();
  if (name == QLatin1String("tga")) return "tga";
  if (name == QLatin1String("wbmp")) return "wbmp";
  if (bytes.Matches(0, "\0\0\1\0", 4)) return "ico";
  if (bytes.Matches(0, "\0\0\2\0", 4)) return "cur";
  return QByteArray();
}

PictureScan PictureScan::Of(const QByteArray& bytes, const QString& suffix) {
  PictureScan scan;
  scan.bytes_ = bytes;
  scan.format_ = FormatOf(bytes, suffix);
  scan.ScanFormat();
  return scan;
}

void PictureScan::ScanFormat() {
  const ScanBytes bytes(bytes_);
  if (format_.isEmpty()) {
    Refuse("not a picture format the picture windows read");
  } else if (format_ == "jpeg") {
    JpegScan::Scan(bytes, *this);
  } else if (format_ == "png") {
    PngScan::Scan(bytes, *this);
  } else if (format_ == "gif") {
    GifScan::Scan(bytes, *this);
  } else if (format_ == "bmp") {
    BitmapScan::ScanBmp(bytes, *this);
  } else if (format_ == "ico" || format_ == "cur") {
    IconScan::ScanIco(bytes, *this);
  } else if (format_ == "icns") {
    IconScan::ScanIcns(bytes, *this);
  } else if (format_ == "tiff") {
    TiffScan::Scan(bytes, *this);
  } else if (format_ == "webp") {
    WebpScan::Scan(bytes, *this);
  } else if (format_ == "tga") {
    BitmapScan::ScanTga(bytes, *this);
  } else if (format_ == "wbmp") {
    BitmapScan::ScanWbmp(bytes, *this);
  } else if (format_ == "pbm" || format_ == "pgm" || format_ == "ppm") {
    TextHeaderScan::ScanPnm(bytes, *this);
  } else if (format_ == "xbm") {
    TextHeaderScan::ScanXbm(bytes, *this);
  } else if (format_ == "xpm") {
    TextHeaderScan::ScanXpm(bytes, *this);
  } else if (format_ == "svgz") {
    // Unpacked here, within the bound, and read as the SVG it holds: the SVG reader's own unpacking
    // knows no bound.
    const BoundedInflate::Result document = BoundedInflate::Gzip(bytes, SvgScan::kMaxDocumentBytes);
    if (!document.complete) {
      Refuse("an SVG whose packed document is broken or larger than " + std::to_string(SvgScan::kMaxDocumentBytes) +
             " bytes");
      return;
    }
    bytes_ = document.bytes;
    format_ = "svg";
    SvgScan::Scan(bytes_, *this);
  } else if (format_ == "svg") {
    SvgScan::Scan(bytes_, *this);
  } else {
    // MNG: its own chunks copy, paste and magnify its images, so what its decoder holds cannot be
    // told from the chunks.
    Refuse("a " + format_.toStdString() + " file, whose decoding cannot be bounded beforehand");
  }
}

bool PictureScan::ScalesWhileDecoding() const { return format_ == "jpeg" || format_ == "svg"; }

void PictureScan::Image(int64_t width, int64_t height, const char* what) {
  if (width < 0 || height < 0) {
    Refuse(std::string(what) + " of a negative size");
  } else if (width > 0 && height > kMaxPixels / width) {
    Refuse(std::string(what) + " of " + std::to_string(width) + "x" + std::to_string(height) + ": more than " +
           std::to_string(kMaxPixels) + " pixels");
  }
}

void PictureScan::Picture(int64_t width, int64_t height, const char* what) {
  Image(width, height, what);
  const bool icon = format_ == "ico" || format_ == "cur" || format_ == "icns";
  if (Passed() && !icon && !picture_.isValid()) {
    // Within the pixel bound, so each side fits an int.
    picture_ = QSize(static_cast<int>(std::min<int64_t>(width, kMaxPixels)),
                     static_cast<int>(std::min<int64_t>(height, kMaxPixels)));
  }
}

void PictureScan::Metadata(int64_t bytes) {
  metadata_ += bytes;
  if (metadata_ > kMaxMetadataBytes) {
    Refuse("more than " + std::to_string(kMaxMetadataBytes) + " bytes of metadata");
  }
}

void PictureScan::Text(int64_t bytes) {
  text_ += bytes;
  if (text_ > kMaxTextBytes) {
    Refuse("more than " + std::to_string(kMaxTextBytes) + " bytes of comments and texts");
  }
}

void PictureScan::Refuse(const std::string& why) {
  if (refusal_.empty()) {
    refusal_ = why;
  }
}
