#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// Small files whose headers claim huge pictures of the two kinds Qt's readers decode at full size
// whatever size is asked of them: a progressive JPEG (its coefficients are kept for the whole
// picture) and a grey PNG. Both decode, so a reader that does not refuse them first keeps at least
// width x height bytes (the JPEG twice that).
namespace corvane::test {

inline void AppendBig16(QByteArray& bytes, uint32_t value) {
  bytes.append(static_cast<char>((value >> 8) & 0xFF));
  bytes.append(static_cast<char>(value & 0xFF));
}

inline void AppendBig32(QByteArray& bytes, uint32_t value) {
  AppendBig16(bytes, value >> 16);
  AppendBig16(bytes, value & 0xFFFF);
}

// A grey progressive JPEG of `width` x `height` (at most 65535 each) in about 140 bytes: its one
// scan gives every block the DC value 0 until the data runs out.
inline QByteArray ProgressiveJpeg(int width, int height) {
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg.append("\xFF\xDB\x00\x43\x00", 5);  // one quantisation table of ones
  jpeg.append(QByteArray(64, '\x01'));
  jpeg.append("\xFF\xC2\x00\x0B\x08", 5);  // progressive frame, 8 bits, one component
  AppendBig16(jpeg, static_cast<uint32_t>(height));
  AppendBig16(jpeg, static_cast<uint32_t>(width));
  jpeg.append("\x01\x01\x11\x00", 4);
  jpeg.append("\xFF\xC4\x00\x14\x00\x01", 6);  // DC table 0: one code of one bit, for 0
  jpeg.append(QByteArray(15, '\x00'));
  jpeg.append('\x00');
  jpeg.append("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10);  // the DC scan
  jpeg.append(QByteArray(16, '\x00'));
  jpeg.append("\xFF\xD9", 2);
  return jpeg;
}

inline void AppendPngChunk(QByteArray& png, const char* type, const QByteArray& data) {
  AppendBig32(png, static_cast<uint32_t>(data.size()));
  const QByteArray typed = QByteArray(type, 4) + data;
  png.append(typed);
  AppendBig32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                               static_cast<uInt>(typed.size()))));
}

// A black 8-bit grey PNG of `width` x `height`, compressed row by row: its rows are never held
// whole.
inline QByteArray GreyPng(int width, int height) {
  QByteArray header;
  AppendBig32(header, static_cast<uint32_t>(width));
  AppendBig32(header, static_cast<uint32_t>(height));
  header.append("\x08\x00\x00\x00\x00", 5);
  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  const std::vector<Bytef> row(static_cast<size_t>(width) + 1, 0);  // filter byte 0, then the row
  QByteArray compressed;
  std::vector<Bytef> out(1 << 16);
  for (int y = 0; y <= height; ++y) {
    const bool last = y == height;
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  AppendPngChunk(png, "IHDR", header);
  AppendPngChunk(png, "IDAT", compressed);
  AppendPngChunk(png, "IEND", QByteArray());
  return png;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace corvane::test
