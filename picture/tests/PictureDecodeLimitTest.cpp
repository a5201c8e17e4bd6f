#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "picture/PictureReader.h"
#include "picture/PictureShowClass.h"
#include "picture/PictureWidget.h"
#include "picture/ThumbnailCache.h"
#include "picture/tests/HugePictures.h"
#include "picture/tests/TestImageCache.h"
#include "platform/text/TextCodec.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/ResidentMemory.h"

namespace {

// Far below what decoding any of the huge pictures takes (the JPEG 288 MB, the PNG 144 MB), far
// above what reading a header does.
constexpr size_t kDecodeBound = 64u << 20;

struct StoredSizeCase {
  const char* name;
  QSize stored;
  bool decodable;
};

void PrintTo(const StoredSizeCase& c, std::ostream* os) { *os << c.name; }

class PictureStoredSizeTest : public ::testing::TestWithParam<StoredSizeCase> {};

TEST_P(PictureStoredSizeTest, PicturesUpToTheLimitMayBeDecoded) {
  EXPECT_EQ(PictureReader::IsDecodable(GetParam().stored), GetParam().decodable);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureStoredSizeTest,
    ::testing::Values(StoredSizeCase{"TwelveMegapixels", QSize(4000, 3000), true},
                      StoredSizeCase{"FortyEightMegapixels", QSize(8000, 6000), true},
                      StoredSizeCase{"FiftyMegapixels", QSize(8160, 6120), true},
                      StoredSizeCase{"OnePixelAbove", QSize(50'000'001, 1), false},
                      StoredSizeCase{"SquareAbove", QSize(7072, 7071), false},
                      StoredSizeCase{"TheLargestJpeg", QSize(65500, 65500), false},
                      StoredSizeCase{"Empty", QSize(0, 100), false}),
    [](const ::testing::TestParamInfo<StoredSizeCase>& info) { return info.param.name; });

// Every place a phone's picture is decoded, and whether it came out.
struct DecodePath {
  const char* name;
  std::function<bool(const std::wstring& path, ImageResource& images)> decodes;
};

const DecodePath kDecodePaths[] = {
    {"reader", [](const std::wstring& path, ImageResource&) { return !PictureReader::Read(path).isNull(); }},
    {"picture window",
     [](const std::wstring& path, ImageResource& images) {
       PictureWidget widget(false, images);
       widget.SetPicture(path, 1, 0, 0, 3, false, nullptr, false);
       return widget.HasPicture();
     }},
    {"annotated copy for the whiteboard program",
     [](const std::wstring& path, ImageResource& images) {
       PictureWidget widget(false, images);
       widget.SetPicture(path, 1, 0, 0, 3, false, nullptr, false);
       // The copy decodes the file anew, whatever the widget shows.
       return !widget.SaveAnnotatedPicture().empty();
     }},
    {"preview thumbnail", [](const std::wstring& path, ImageResource&) { return !ThumbnailCache().Get(path, 0).isNull(); }},
    {"picture show",
     [](const std::wstring& path, ImageResource&) {
       return !PictureShowClass::ReadPhoto(platform::TextCodec::WideToPath(path)).isNull();
     }},
};

struct HugePicture {
  const char* name;
  QByteArray (*make)();
};

const HugePicture kHugePictures[] = {
    {"progressive JPEG of 12000 x 12000", [] { return corvane::test::ProgressiveJpeg(12000, 12000); }},
    {"grey PNG of 12000 x 12000", [] { return corvane::test::GreyPng(12000, 12000); }},
};

class PictureDecodeLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    ASSERT_TRUE(folder_.isValid());
    images_ = corvane::test::MakeTestImageCache(folder_.path());
    ASSERT_NE(images_, nullptr);
  }

  std::wstring Write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.path() + "/" + name;
    EXPECT_TRUE(corvane::test::WriteBytes(path, bytes));
    return path.toStdWString();
  }

  QTemporaryDir folder_;
  std::unique_ptr<ImageResource> images_;
};

TEST_F(PictureDecodeLimitTest, EveryDecodeOfAPhonesPictureRefusesAHugeOneBeforeDecodingIt) {
  for (const HugePicture& picture : kHugePictures) {
    const std::wstring path = Write(QStringLiteral("巨幅照片"), picture.make());
    for (const DecodePath& decode : kDecodePaths) {
      ASSERT_TRUE(corvane::test::ResetPeakResident());
      const size_t before = corvane::test::ResidentBytes();
      EXPECT_FALSE(decode.decodes(path, *images_)) << decode.name << ", " << picture.name;
      EXPECT_LT(corvane::test::PeakResidentBytes(), before + kDecodeBound) << decode.name << ", " << picture.name;
    }
  }
}

TEST_F(PictureDecodeLimitTest, AFortyEightMegapixelPhotoStillShows) {
  const std::wstring path = Write(QStringLiteral("手机照片.jpg"), corvane::test::ProgressiveJpeg(8000, 6000));
  EXPECT_EQ(PictureReader::Read(path).size(), QSize(5120, 3840));
}

}  // namespace
