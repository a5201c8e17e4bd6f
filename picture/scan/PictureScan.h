#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <string>

// The decoder a picture file is to be read with, told from its bytes (from the name only for the
// formats without a signature), and what no decoder is to see: a format the picture windows do
// not read (MNG among them, whose own chunks copy and magnify its images), and an SVG that would
// read other files of the PC. What decoding the rest costs is bounded by the decoding helper's
// limits, not told beforehand. Free of state; any thread.
class PictureScan {
 public:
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
  // The picture its decoder paints on, where the header names one that the decoder's own size
  // does not tell: a GIF's logical screen, whatever its frames say. Empty otherwise.
  QSize Canvas() const { return canvas_; }

 private:
  static QByteArray FormatOf(const QByteArray& bytes, const QString& suffix);
  void Check();

  QByteArray format_;
  QByteArray bytes_;
  std::string refusal_;
  QSize canvas_;
};
