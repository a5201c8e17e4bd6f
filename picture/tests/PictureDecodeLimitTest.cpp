#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QImage>
#include <QTemporaryDir>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "picture/decoder/PictureFit.h"
#include "picture/decoding/PictureDecoder.h"
#include "picture/decoding/PictureReader.h"
#include "picture/decoding/ThumbnailCache.h"
#include "picture/show/PictureShowClass.h"
#include "picture/tests/HugePictures.h"
#include "picture/tests/TestImageCache.h"
#include "picture/viewer/PictureWidget.h"
#include "platform/text/TextCodec.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/ResidentMemory.h"

namespace {

// Far below what decoding the pictures below takes (the icon's 9000 x 9000 grey PNG 81 MB, most
// hundreds of megabytes, the GIF and the style sheet read from /dev/zero gigabytes), which the
// helper process pays, far above what handing a file to it and taking a small picture back does.
constexpr size_t kDecodeBound = 64u << 20;

struct StoredSizeCase {
  const char* name;
  QSize stored;
  bool decodable;
};

void PrintTo(const StoredSizeCase& c, std::ostream* os) { *os << c.name; }

class PictureStoredSizeTest : public ::testing::TestWithParam<StoredSizeCase> {};

TEST_P(PictureStoredSizeTest, PicturesUpToTheLimitMayBeDecoded) {
  EXPECT_EQ(PictureFit::IsDecodable(GetParam().stored), GetParam().decodable);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureStoredSizeTest,
    ::testing::Values(StoredSizeCase{"TwelveMegapixels", QSize(4000, 3000), true},
                      StoredSizeCase{"FortyEightMegapixels", QSize(8000, 6000), true},
                      StoredSizeCase{"FiftyMegapixels", QSize(8160, 6120), true},
                      StoredSizeCase{"OnePixelAbove", QSize(50'000'001, 1), false},
                      StoredSizeCase{"SquareAbove", QSize(7072, 7071), false},
                      StoredSizeCase{"TheLargestJpeg", QSize(65500, 65500), false},
                      StoredSizeCase{"Empty", QSize(0, 100), false},
                      StoredSizeCase{"LongScreenshot", QSize(1080, 46000), true},
                      StoredSizeCase{"AsThinAsAllowed", QSize(100, 10000), true},
                      StoredSizeCase{"ThinnerThanAllowed", QSize(10001, 100), false},
                      StoredSizeCase{"AMillionByEighteen", QSize(1'000'000, 18), false}),
    [](const ::testing::TestParamInfo<StoredSizeCase>& info) { return info.param.name; });

struct ThumbnailCase {
  const char* name;
  QSize stored;
  QSize thumbnail;
};

void PrintTo(const ThumbnailCase& c, std::ostream* os) { *os << c.name; }

class ThumbnailSizeTest : public ::testing::TestWithParam<ThumbnailCase> {};

TEST_P(ThumbnailSizeTest, CoversTheBoxButNeverFarBeyondIt) {
  EXPECT_EQ(PictureFit::ThumbnailSize(GetParam().stored), GetParam().thumbnail);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ThumbnailSizeTest,
    ::testing::Values(ThumbnailCase{"Photo", QSize(4000, 3000), QSize(174, 130)},
                      ThumbnailCase{"Portrait", QSize(3000, 4000), QSize(174, 232)},
                      ThumbnailCase{"SmallerThanTheBox", QSize(40, 30), QSize(174, 130)},
                      // Covering would take 9800 x 98: fitted into four boxes each way instead.
                      ThumbnailCase{"AsThinAsAllowed", QSize(10000, 100), QSize(696, 6)},
                      ThumbnailCase{"AMillionByEighteen", QSize(1'000'000, 18), QSize(696, 1)}),
    [](const ::testing::TestParamInfo<ThumbnailCase>& info) { return info.param.name; });

// Every place a phone's picture is decoded, and whether it came out.
struct DecodePath {
  const char* name;
  std::function<bool(const std::wstring& path, ImageResource& images)> decodes;
  // It comes out as a file of the picture's own format, which only a format Qt writes gives.
  bool writesTheFormat = false;
};

const DecodePath kDecodePaths[] = {
    {"reader", [](const std::wstring& path, ImageResource&) { return !PictureReader::Read(path).isNull(); }},
    {"picture windows", [](const std::wstring& path, ImageResource&) { return PictureDecoder::Decode(path) != nullptr; }},
    {"annotated copy for the whiteboard program",
     [](const std::wstring& path, ImageResource& images) {
       PictureWidget widget(false, images);
       widget.SetPicture(path, PictureDecoder::Decode(path), 1, 0, 0, 3, false, nullptr, false);
       return !widget.SaveAnnotatedPicture().empty();
     },
     true},
    {"preview thumbnail", [](const std::wstring& path, ImageResource&) { return !ThumbnailCache().Get(path, 0).isNull(); }},
    {"picture show",
     [](const std::wstring& path, ImageResource&) {
       return !PictureShowClass::ReadPhoto(platform::TextCodec::WideToPath(path)).isNull();
     }},
};

// A small photo to carry comments.
QByteArray SmallJpeg() {
  QImage photo(800, 600, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPG");
  return bytes;
}

struct HugePicture {
  const char* name;
  const char* file;
  QByteArray (*make)();
  // Whether it comes out: decoded by the helper within its bounds. The others are refused or
  // ended by a bound.
  bool shows = false;
  // When set, the file is lengthened to this many bytes (zeros the file system need not store).
  qint64 fileBytes = 0;
};

void PrintTo(const HugePicture& picture, std::ostream* os) { *os << picture.name; }

const HugePicture kHugePictures[] = {
    {"progressive JPEG of 12000 x 12000", "巨幅渐进.jpg", [] { return corvane::test::ProgressiveJpeg(12000, 12000); }},
    {"grey PNG of 12000 x 12000", "巨幅灰度.png", [] { return corvane::test::GreyPng(12000, 12000); }},
    {"GIF: one pixel on a screen of 16383 x 16383", "一点.gif", [] { return corvane::test::GifOnScreen(16383); }},
    {"icon: 256 x 256 around a PNG of 9000 x 9000", "图标.ico",
     [] { return corvane::test::IcoAround(corvane::test::GreyPng(9000, 9000)); }},
    {"TIFF: a page of 16 x 16 in a tile of 8192 x 8192", "瓦片.tif",
     [] { return corvane::test::TiffWithTile(16, 16, 8192); }, true},
    {"PNG of 4 x 4 with 35 MB of packed texts", "文字.png", [] { return corvane::test::PngWithPackedTexts(5, 7 << 20); },
     true},
    {"JPEG of 800 x 600 with 2 MB of comments", "注释.jpg",
     [] { return corvane::test::JpegWithComments(SmallJpeg(), 2 << 20); }, true},
    {"long thin PNG of 1000000 x 18", "细长.png", [] { return corvane::test::GreyPng(1'000'000, 18); }},
    {"SVG whose nested uses draw a million rectangles", "嵌套.svg", [] { return corvane::test::SvgOfNestedUses(6); },
     true},
    {"SVG that draws a PNG of 12000 x 12000", "内嵌.svg",
     [] { return corvane::test::SvgWithPicture(corvane::test::GreyPng(12000, 12000)); }},
    {"packed SVG of 100 MB", "压缩.svgz", [] { return corvane::test::PackedSvg(100 << 20); }},
    {"SVG whose style sheet is /dev/zero", "样式.svg", [] { return corvane::test::SvgWithStyleSheet("/dev/zero"); }},
    {"JPEG file of 65 MB", "大文件.jpg", [] { return SmallJpeg(); }, false, qint64{65} << 20},
    // The other formats of Qt's plugins, whose decoders keep to what their headers say.
    {"Apple icon around a PNG of 9000 x 9000", "图标.icns",
     [] { return corvane::test::IcnsAround(corvane::test::GreyPng(9000, 9000)); }},
    {"WebP canvas of 16383 x 16383", "画布.webp", [] { return corvane::test::WebpCanvas(16383); }},
    {"BMP of 12000 x 12000", "位图.bmp", [] { return corvane::test::BmpHeader(12000, 12000); }},
    {"TGA of 12000 x 12000", "位图.tga", [] { return corvane::test::TgaHeader(12000, 12000); }},
};

class PictureDecodeLimitTest : public ::testing::TestWithParam<HugePicture> {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    ASSERT_TRUE(folder_.isValid());
    images_ = corvane::test::MakeTestImageCache(folder_.path());
    ASSERT_NE(images_, nullptr);
  }

  std::wstring Write(const HugePicture& picture) {
    const QString path = folder_.path() + "/" + QString::fromUtf8(picture.file);
    EXPECT_TRUE(corvane::test::WriteBytes(path, picture.make()));
    if (picture.fileBytes != 0) {
      EXPECT_TRUE(QFile(path).resize(picture.fileBytes));
    }
    return path.toStdWString();
  }

  QTemporaryDir folder_;
  std::unique_ptr<ImageResource> images_;
};

TEST_P(PictureDecodeLimitTest, EveryDecodeOfAPhonesPictureKeepsWhatItCostsOutOfTheProgram) {
  const std::wstring path = Write(GetParam());
  const bool written = QImageWriter::supportedImageFormats().contains(
      QFileInfo(QString::fromStdWString(path)).suffix().toLatin1());
  for (const DecodePath& decode : kDecodePaths) {
    ASSERT_TRUE(corvane::test::ResetPeakResident());
    const size_t before = corvane::test::ResidentBytes();
    EXPECT_EQ(decode.decodes(path, *images_), GetParam().shows && (written || !decode.writesTheFormat)) << decode.name;
    EXPECT_LT(corvane::test::PeakResidentBytes(), before + kDecodeBound) << decode.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureDecodeLimitTest, ::testing::ValuesIn(kHugePictures),
                         [](const ::testing::TestParamInfo<HugePicture>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(PictureDecodeSizeTest, AFortyEightMegapixelPhotoStillShows) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.path() + QStringLiteral("/手机照片.jpg");
  ASSERT_TRUE(corvane::test::WriteBytes(path, corvane::test::ProgressiveJpeg(8000, 6000)));
  EXPECT_EQ(PictureReader::Read(path.toStdWString()).size(), QSize(5120, 3840));
}

}  // namespace
