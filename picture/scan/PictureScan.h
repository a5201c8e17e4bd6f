#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>

// What decoding a picture file would cost, told from its bytes before any decoder sees them. The
// format comes from the bytes (from the name only for the formats without a signature), and that
// format's scanner follows the file's own structure: it records every image the decoder makes
// (the canvas, each frame, each sub-image, an image inside an icon) and the metadata the decoder
// keeps. One of them above its bound, a structure the scanner cannot follow, or a format without
// a scanner refuses the file; a header that claims a small picture around a large one is thereby
// refused too. Free of state; any thread.
class PictureScan {
 public:
  // No image the decoder makes may hold more pixels.
  static constexpr int64_t kMaxPixels = 50'000'000;
  // What a decoder keeps besides the pixels: EXIF, XMP and colour profiles, and a TIFF page's tags.
  static constexpr int64_t kMaxMetadataBytes = int64_t{16} << 20;
  // Comments and texts, which the decoders copy several times over.
  static constexpr int64_t kMaxTextBytes = int64_t{1} << 20;

  // `suffix`: the file name's, for the formats without a signature (TGA, WBMP).
  static PictureScan Of(const QByteArray& bytes, const QString& suffix);

  bool Passed() const { return refusal_.empty(); }
  // Why the file is refused; empty when it passed.
  const std::string& Refusal() const { return refusal_; }
  // The format the file is to be decoded as, as Qt names it.
  const QByteArray& Format() const { return format_; }
  // What the decoder is to read: the file's bytes, or the SVG document unpacked from a .svgz.
  const QByteArray& Bytes() const { return bytes_; }
  // Whether the format's decoder scales while it decodes (JPEG, SVG), so that the size to ask of
  // it comes from its header; the others are decoded whole and scaled afterwards.
  bool ScalesWhileDecoding() const;

  // The size of the picture the decoder gives, when the scan can tell it (not for icons, whose
  // decoders choose among their images); invalid otherwise.
  QSize Picture() const { return picture_; }

  // For the scanners. An image the decoder makes; sides of 0 make none.
  void Image(int64_t width, int64_t height, const char* what);
  // The same for the picture the decoder gives; only the first one told counts as that.
  void Picture(int64_t width, int64_t height, const char* what);
  void Metadata(int64_t bytes);
  void Text(int64_t bytes);
  // The first reason given is kept.
  void Refuse(const std::string& why);

 private:
  static QByteArray FormatOf(const QByteArray& bytes, const QString& suffix);
  void ScanFormat();

  QByteArray format_;
  QByteArray bytes_;
  std::string refusal_;
  QSize picture_;
  int64_t metadata_ = 0;
  int64_t text_ = 0;
};
