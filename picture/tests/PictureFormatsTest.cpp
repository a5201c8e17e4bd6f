#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include "picture/decoding/PictureDecoder.h"
#include "picture/decoding/PictureReader.h"
#include "picture/tests/HugePictures.h"
#include "tests/support/OffscreenApp.h"

namespace {

// A real file of each format the picture windows read, as the programs that make them write it:
// Qt's writers where Qt writes the format, ImageMagick where it does not (GIF, TGA, MNG), the text
// itself for SVG and TGA (Qt reads TrueVision 2.0 files only, which ImageMagick does not write).
struct FormatCase {
  const char* name;
  QSize size;
  // Writes `picture` to `path`.
  std::function<bool(const QImage& picture, const QString& path)> write;
  // Black and white only: the colour is not kept.
  bool mono = false;
};

std::function<bool(const QImage&, const QString&)> QtWrites(const char* format) {
  return [format](const QImage& picture, const QString& path) { return QImageWriter(path, format).write(picture); };
}

// ImageMagick writes the picture's colour at its size, in the format of the path's suffix; `frames`
// of it make an animation.
std::function<bool(const QImage&, const QString&)> MagickWrites(int frames) {
  return [frames](const QImage& picture, const QString& path) {
    QStringList arguments{QStringLiteral("-size"),
                          QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())};
    for (int i = 0; i < frames; ++i) {
      arguments << QStringLiteral("xc:") + QColor(picture.pixel(0, 0)).name();
    }
    return QProcess::execute(QStringLiteral("convert"), arguments << path) == 0;
  };
}

QByteArray SvgText(const QImage& picture) {
  return QStringLiteral(R"(<?xml version="1.0"?>)"
                        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                        R"(width="%1" height="%2"><defs><rect id="r" width="%1" height="%2" fill="%3"/></defs>)"
                        R"(<use xlink:href="#r"/></svg>)")
      .arg(picture.width())
      .arg(picture.height())
      .arg(QColor(picture.pixel(0, 0)).name())
      .toUtf8();
}

// A TrueVision 2.0 TGA, the kind Qt's reader takes: uncompressed 24-bit rows, bottom up, then the
// footer that names the version.
bool WriteTga(const QImage& picture, const QString& path) {
  QByteArray tga = corvane::test::TgaHeader(picture.width(), picture.height());
  tga[17] = '\0';  // rows bottom up, no alpha
  for (int y = picture.height() - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      tga.append(static_cast<char>(qBlue(pixel)));
      tga.append(static_cast<char>(qGreen(pixel)));
      tga.append(static_cast<char>(qRed(pixel)));
    }
  }
  tga.append(QByteArray(8, '\0'));
  tga.append("TRUEVISION-XFILE.", 17);
  tga.append('\0');
  return corvane::test::WriteBytes(path, tga);
}

const QSize kPhoto(64, 48);

const FormatCase kReadFormats[] = {
    {"jpg", kPhoto, QtWrites("jpg")},
    {"png", kPhoto, QtWrites("png")},
    {"gif", kPhoto, MagickWrites(2)},
    {"bmp", kPhoto, QtWrites("bmp")},
    {"ico", kPhoto, QtWrites("ico")},
    {"cur", kPhoto, QtWrites("cur")},
    {"icns", QSize(64, 64), QtWrites("icns")},
    {"tif", kPhoto, QtWrites("tif")},
    {"webp", kPhoto, QtWrites("webp")},
    {"tga", kPhoto, WriteTga},
    {"wbmp", kPhoto, QtWrites("wbmp"), true},
    {"pbm", kPhoto, QtWrites("pbm"), true},
    {"pgm", kPhoto, QtWrites("pgm"), true},
    {"ppm", kPhoto, QtWrites("ppm")},
    {"xbm", kPhoto, QtWrites("xbm"), true},
    {"xpm", kPhoto, QtWrites("xpm")},
    {"svg", kPhoto, [](const QImage& p, const QString& path) { return corvane::test::WriteBytes(path, SvgText(p)); }},
    {"svgz", kPhoto,
     [](const QImage& p, const QString& path) {
       return corvane::test::WriteBytes(path, corvane::test::Gzip(SvgText(p)));
     }},
};

bool NearRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

class PictureFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    ASSERT_TRUE(folder_.isValid());
  }

  // A red picture of `c.size` written in its format, named in Chinese.
  std::wstring Written(const FormatCase& c) {
    QImage picture(c.size, QImage::Format_RGB32);
    picture.fill(QColor(Qt::red));
    const QString path = folder_.path() + QStringLiteral("/红色.") + QString::fromLatin1(c.name);
    EXPECT_TRUE(c.write(picture, path)) << c.name;
    return path.toStdWString();
  }

  QTemporaryDir folder_;
};

TEST_F(PictureFormatsTest, EveryFormatTheWindowsReadOpensAtItsSize) {
  for (const FormatCase& c : kReadFormats) {
    const std::wstring path = Written(c);
    const QImage read = PictureReader::Read(path);
    EXPECT_EQ(read.size(), c.size) << c.name;
    const PictureDecoder::Photo shown = PictureDecoder::Decode(path);
    ASSERT_NE(shown, nullptr) << c.name;
    EXPECT_EQ(shown->size(), c.size) << c.name;
    if (!c.mono) {
      EXPECT_TRUE(NearRed(shown->pixel(c.size.width() / 2, c.size.height() / 2))) << c.name;
    }
  }
}

TEST_F(PictureFormatsTest, AnMngIsRefused) {
  // Its chunks copy, paste and magnify its images: what decoding it takes cannot be told from them.
  const std::wstring path = Written({"mng", kPhoto, MagickWrites(1)});
  EXPECT_TRUE(PictureReader::Read(path).isNull());
}

}  // namespace
