#include "picture/scan/PictureScan.h"

#include "picture/scan/BoundedInflate.h"
#include "picture/scan/ScanBytes.h"
#include "picture/scan/SvgScan.h"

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
  scan.Check();
  return scan;
}

void PictureScan::Check() {
  if (format_.isEmpty()) {
    refusal_ = "not a picture format the picture windows read";
  } else if (format_ == "gif") {
    canvas_ = QSize(static_cast<int>(ScanBytes(bytes_).Le16(6)), static_cast<int>(ScanBytes(bytes_).Le16(8)));
  } else if (format_ == "mng") {
    refusal_ = "an MNG file, whose own chunks copy and magnify its images";
  } else if (format_ == "svgz") {
    // Unpacked here, within the bound, and read as the SVG it holds: the SVG reader's own unpacking
    // knows no bound.
    const BoundedInflate::Result document = BoundedInflate::Gzip(ScanBytes(bytes_), SvgScan::kMaxDocumentBytes);
    if (!document.complete) {
      refusal_ = "an SVG whose packed document is broken or larger than " +
                 std::to_string(SvgScan::kMaxDocumentBytes) + " bytes";
      return;
    }
    bytes_ = document.bytes;
    format_ = "svg";
    refusal_ = SvgScan::Refusal(bytes_);
  } else if (format_ == "svg") {
    refusal_ = SvgScan::Refusal(bytes_);
  }
}

bool PictureScan::ScalesWhileDecoding() const { return format_ == "jpeg" || format_ == "svg"; }
