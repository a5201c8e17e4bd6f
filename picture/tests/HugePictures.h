#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// Small files whose headers claim huge pictures of the two kinds Qt's readers decode at full size
// whatever size is asked of them: a progressive JPEG (its coefficients are kept for the whole
// picture) and a grey PNG. Both decode, so a reader that does not refuse them first keeps at least
// width x height bytes (the JPEG twice that). And small files that make a decoder take far more
// than their headers say: a screen around a frame, an icon around a picture, a tile around a page,
// packed texts, comments, nested references.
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

inline void AppendLittle16(QByteArray& bytes, uint32_t value) {
  bytes.append(static_cast<char>(value & 0xFF));
  bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

inline void AppendLittle32(QByteArray& bytes, uint32_t value) {
  AppendLittle16(bytes, value & 0xFFFF);
  AppendLittle16(bytes, value >> 16);
}

// `rows` rows of `rowBytes` zeros, each after a filter byte when PNG's, zlib-packed row by row.
inline QByteArray PackedZeroRows(std::size_t rowBytes, int rows, bool filterByte) {
  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  const std::vector<Bytef> row(rowBytes + (filterByte ? 1 : 0), 0);
  QByteArray packed;
  std::vector<Bytef> out(1 << 16);
  for (int y = 0; y <= rows; ++y) {
    const bool last = y == rows;
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      packed.append(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return packed;
}

// A black 8-bit grey PNG of `width` x `height`, compressed row by row: its rows are never held
// whole.
inline QByteArray GreyPng(int width, int height) {
  QByteArray header;
  AppendBig32(header, static_cast<uint32_t>(width));
  AppendBig32(header, static_cast<uint32_t>(height));
  header.append("\x08\x00\x00\x00\x00", 5);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  AppendPngChunk(png, "IHDR", header);
  AppendPngChunk(png, "IDAT", PackedZeroRows(static_cast<std::size_t>(width), height, true));
  AppendPngChunk(png, "IEND", QByteArray());
  return png;
}

// A GIF whose one frame is a single pixel on a logical screen of `side` x `side` (at most 65535):
// its decoder paints the whole screen.
inline QByteArray GifOnScreen(int side) {
  QByteArray gif("GIF89a", 6);
  AppendLittle16(gif, static_cast<uint32_t>(side));
  AppendLittle16(gif, static_cast<uint32_t>(side));
  gif.append("\x80\x00\x00", 3);              // a global table of two colours
  gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);  // black, white
  gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);  // a 1 x 1 frame at 0, 0
  gif.append("\x02\x02\x44\x01\x00", 5);      // its LZW data
  gif.append('\x3B');
  return gif;
}

// A Windows icon whose one directory entry names 256 x 256 for `png`.
inline QByteArray IcoAround(const QByteArray& png) {
  QByteArray ico("\x00\x00\x01\x00\x01\x00", 6);
  ico.append("\x00\x00\x00\x00\x01\x00\x20\x00", 8);  // 256 x 256, 32 bits
  AppendLittle32(ico, static_cast<uint32_t>(png.size()));
  AppendLittle32(ico, 22);
  return ico + png;
}

// An Apple icon whose one entry, of the 1024 x 1024 type, holds `png`.
inline QByteArray IcnsAround(const QByteArray& png) {
  QByteArray entry("ic10", 4);
  AppendBig32(entry, static_cast<uint32_t>(png.size() + 8));
  QByteArray icns("icns", 4);
  AppendBig32(icns, static_cast<uint32_t>(entry.size() + png.size() + 8));
  return icns + entry + png;
}

// A TIFF page of `width` x `height` RGB pixels stored as one tile of `tile` x `tile`, deflated:
// the decoder unpacks the whole tile, whatever the page.
inline QByteArray TiffWithTile(int width, int height, int tile) {
  const QByteArray data = PackedZeroRows(static_cast<std::size_t>(tile) * 3, tile, false);
  QByteArray tiff("II*\x00", 4);
  AppendLittle32(tiff, static_cast<uint32_t>(8 + data.size() + (data.size() & 1)));
  tiff.append(data);
  if ((data.size() & 1) != 0) tiff.append('\x00');
  struct Entry {
    uint32_t tag, type, value;
  };
  const Entry entries[] = {{256, 4, static_cast<uint32_t>(width)}, {257, 4, static_cast<uint32_t>(height)},
                           {258, 3, 8}, {259, 3, 8}, {262, 3, 2}, {277, 3, 3},
                           {322, 4, static_cast<uint32_t>(tile)}, {323, 4, static_cast<uint32_t>(tile)},
                           {324, 4, 8}, {325, 4, static_cast<uint32_t>(data.size())}};
  AppendLittle16(tiff, static_cast<uint32_t>(std::size(entries)));
  for (const Entry& e : entries) {
    AppendLittle16(tiff, e.tag);
    AppendLittle16(tiff, e.type);
    AppendLittle32(tiff, 1);
    AppendLittle32(tiff, e.value);
  }
  AppendLittle32(tiff, 0);
  return tiff;
}

// A PNG of 4 x 4 with `chunks` packed texts of `textBytes` each, which its decoder unpacks and keeps.
inline QByteArray PngWithPackedTexts(int chunks, int textBytes) {
  QByteArray header;
  AppendBig32(header, 4);
  AppendBig32(header, 4);
  header.append("\x08\x00\x00\x00\x00", 5);
  const QByteArray text(textBytes, 'A');
  const QByteArray packed = qCompress(text, 9).mid(4);  // a zlib stream without Qt's length
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  AppendPngChunk(png, "IHDR", header);
  for (int i = 0; i < chunks; ++i) {
    AppendPngChunk(png, "zTXt", QByteArray("Comment\x00\x00", 9) + packed);
  }
  AppendPngChunk(png, "IDAT", PackedZeroRows(4, 4, true));
  AppendPngChunk(png, "IEND", QByteArray());
  return png;
}

// A JPEG whose `commentBytes` of comment segments come before its picture.
inline QByteArray JpegWithComments(const QByteArray& jpeg, int commentBytes) {
  QByteArray comments;
  const int segment = 65533;
  for (int left = commentBytes; left > 0; left -= segment) {
    const int size = left < segment ? left : segment;
    comments.append("\xFF\xFE", 2);
    AppendBig16(comments, static_cast<uint32_t>(size + 2));
    comments.append(QByteArray(size, 'A'));
  }
  return jpeg.left(2) + comments + jpeg.mid(2);
}

// An SVG whose <use> elements, nested `depth` deep, each draw the level below ten times.
inline QByteArray SvgOfNestedUses(int depth) {
  QByteArray svg(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                 R"(width="10" height="10"><defs><rect id="l0" width="1" height="1"/>)");
  for (int level = 1; level <= depth; ++level) {
    svg.append(QByteArray("<g id=\"l") + QByteArray::number(level) + "\">");
    for (int i = 0; i < 10; ++i) {
      svg.append(QByteArray("<use xlink:href=\"#l") + QByteArray::number(level - 1) + "\"/>");
    }
    svg.append("</g>");
  }
  return svg + QByteArray("</defs><use xlink:href=\"#l") + QByteArray::number(depth) + "\"/></svg>";
}

// An SVG that draws `picture` as its own image.
inline QByteArray SvgWithPicture(const QByteArray& picture) {
  return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                    R"(width="10" height="10"><image width="10" height="10" xlink:href="data:image/png;base64,)") +
         picture.toBase64() + "\"/></svg>";
}

// `bytes` gzip-packed, as a .svgz file holds its document.
inline QByteArray Gzip(const QByteArray& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray packed(static_cast<int>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(static_cast<int>(stream.total_out));
  deflateEnd(&stream);
  return packed;
}

// An SVG whose style sheet is to be read from `path`.
inline QByteArray SvgWithStyleSheet(const char* path) {
  return QByteArray(R"(<?xml version="1.0"?><?xml-stylesheet type="text/css" href=")") + path +
         R"("?><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)";
}

// A gzip-packed SVG of 10 x 10 holding `commentBytes` of comment.
inline QByteArray PackedSvg(int commentBytes) {
  return Gzip(QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><!--)") +
              QByteArray(commentBytes, 'A') + "--></svg>");
}

// A WebP whose extended header names a canvas of `side` x `side` for a 1 x 1 picture.
inline QByteArray WebpCanvas(int side) {
  QByteArray body("WEBPVP8X", 8);
  AppendLittle32(body, 10);
  body.append(QByteArray(4, '\0'));
  for (int i = 0; i < 2; ++i) {
    const uint32_t less = static_cast<uint32_t>(side - 1);
    body.append(static_cast<char>(less & 0xFF));
    body.append(static_cast<char>((less >> 8) & 0xFF));
    body.append(static_cast<char>((less >> 16) & 0xFF));
  }
  body.append("VP8L", 4);
  AppendLittle32(body, 6);
  body.append("\x2F\x00\x00\x00\x00\x00", 6);  // a 1 x 1 lossless picture, no data
  QByteArray webp("RIFF", 4);
  AppendLittle32(webp, static_cast<uint32_t>(body.size()));
  return webp + body;
}

// A BMP header naming `width` x `height` pixels of 24 bits, without them.
inline QByteArray BmpHeader(int width, int height) {
  QByteArray bmp("BM", 2);
  AppendLittle32(bmp, 54);
  AppendLittle32(bmp, 0);
  AppendLittle32(bmp, 54);
  AppendLittle32(bmp, 40);
  AppendLittle32(bmp, static_cast<uint32_t>(width));
  AppendLittle32(bmp, static_cast<uint32_t>(height));
  AppendLittle16(bmp, 1);
  AppendLittle16(bmp, 24);
  return bmp + QByteArray(24, '\0');
}

// A TGA header naming `width` x `height` true-colour pixels, without them.
inline QByteArray TgaHeader(int width, int height) {
  QByteArray tga("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
  AppendLittle16(tga, static_cast<uint32_t>(width));
  AppendLittle16(tga, static_cast<uint32_t>(height));
  tga.append("\x18\x20", 2);
  return tga;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace corvane::test
