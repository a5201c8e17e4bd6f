#include "picture/scan/TextHeaderScan.h"

#include <QByteArray>
#include <QRegularExpression>

#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr int64_t kTextHeaderLargest = 0xFFFFFFFFll;
// The sizes of an XBM and the values line of an XPM come first; a header further in is not one.
constexpr uint64_t kTextHeaderSpan = 4096;

bool IsHeaderSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsHeaderDigit(uint32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

int64_t TextHeaderScan::Number(const ScanBytes& bytes, uint64_t& pos, bool pnmComments) {
  while (bytes.Has(pos, 1)) {
    const uint32_t c = bytes.U8(pos);
    if (IsHeaderSpace(c)) {
      ++pos;
    } else if (pnmComments && c == '#') {
      while (bytes.Has(pos, 1) && bytes.U8(pos) != '\n') {
        ++pos;
      }
    } else {
      break;
    }
  }
  int64_t value = -1;
  while (bytes.Has(pos, 1) && IsHeaderDigit(bytes.U8(pos))) {
    value = (value < 0 ? 0 : value) * 10 + (bytes.U8(pos++) - '0');
    if (value > kTextHeaderLargest) {
      return -1;
    }
  }
  return value;
}

void TextHeaderScan::ScanPnm(const ScanBytes& bytes, PictureScan& scan) {
  uint64_t pos = 2;
  const int64_t width = Number(bytes, pos, true);
  const int64_t height = Number(bytes, pos, true);
  if (width < 0 || height < 0) {
    scan.Refuse("a PNM without its size");
    return;
  }
  scan.Picture(width, height, "a PNM picture");
}

void TextHeaderScan::ScanXbm(const ScanBytes& bytes, PictureScan& scan) {
  const ScanBytes head = bytes.Slice(0, kTextHeaderSpan);
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(head.Data()), static_cast<int>(head.Size()));
  static const QRegularExpression width(QStringLiteral("#define[ \\t]+\\S*_width[ \\t]+(\\d{1,10})"));
  static const QRegularExpression height(QStringLiteral("#define[ \\t]+\\S*_height[ \\t]+(\\d{1,10})"));
  const QRegularExpressionMatch w = width.match(text);
  const QRegularExpressionMatch h = height.match(text);
  if (!w.hasMatch() || !h.hasMatch()) {
    scan.Refuse("an XBM without its size");
    return;
  }
  scan.Picture(w.captured(1).toLongLong(), h.captured(1).toLongLong(), "an XBM picture");
}

void TextHeaderScan::ScanXpm(const ScanBytes& bytes, PictureScan& scan) {
  // The first string of the array: "<width> <height> <colours> <characters a pixel> ...".
  const ScanBytes head = bytes.Slice(0, kTextHeaderSpan);
  const QByteArray text(reinterpret_cast<const char*>(head.Data()), static_cast<int>(head.Size()));
  const int brace = text.indexOf('{');
  const int quote = brace < 0 ? -1 : text.indexOf('"', brace);
  uint64_t pos = quote < 0 ? bytes.Size() : static_cast<uint64_t>(quote) + 1;
  const int64_t width = Number(bytes, pos, false);
  const int64_t height = Number(bytes, pos, false);
  if (width < 0 || height < 0) {
    scan.Refuse("an XPM without its size");
    return;
  }
  scan.Picture(width, height, "an XPM picture");
}
