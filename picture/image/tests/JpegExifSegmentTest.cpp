#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/image/BitmapUtils.h"
#include "picture/image/ExifInfo.h"
#include "picture/image/JpegExifSegment.h"
#include "picture/image/tests/ExifSegmentBuilder.h"
#include "platform/text/TextCodec.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TestRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A JPEG segment: its marker, its length, `payload`.
Bytes JpegPart(uint8_t marker, const Bytes& payload) {
  const size_t length = payload.size() + 2;
  Bytes part = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  part.insert(part.end(), payload.begin(), payload.end());
  return part;
}

Bytes ExifOfOrientation(uint16_t orientation) {
  corvane::test::ExifSegmentBuilder exif(true);
  exif.Directory({{274, 3, 1, exif.InlineShort(orientation)}});
  return exif.Segment();
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

const Bytes kStart = {0xFF, 0xD8};
const Bytes kEnd = {0xFF, 0xD9};

std::string WrittenFile(const std::string& name, const Bytes& bytes) {
  const std::string path = corvane::test::CaseFolder() + "/" + name;
  std::ofstream(platform::TextCodec::Utf8ToPath(path), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

struct ExifPlaceCase {
  const char* name;
  Bytes file;
  int code;
  uint16_t orientation;
};

void PrintTo(const ExifPlaceCase& c, std::ostream* os) { *os << c.name; }

class JpegExifSegmentPlaceTest : public ::testing::TestWithParam<ExifPlaceCase> {};

TEST_P(JpegExifSegmentPlaceTest, FindsTheBlockWhereAJpegKeepsIt) {
  const ExifPlaceCase& c = GetParam();
  Bytes segment;
  const std::string path = WrittenFile("照片.jpg", c.file);
  ASSERT_EQ(JpegExifSegment::Read(platform::TextCodec::Utf8ToPath(path), segment), c.code);
  if (c.code == ExifInfo::kParsed) {
    ExifInfo exif;
    ASSERT_EQ(exif.ParseExifSegment(segment.data(), static_cast<uint32_t>(segment.size())), ExifInfo::kParsed);
    EXPECT_EQ(exif.Orientation, c.orientation);
  }
  EXPECT_EQ(BitmapUtils::GetImageExifOrientation(platform::TextCodec::Utf8ToWide(path)), c.orientation);
}

const Bytes kXmp = [] {
  const std::string text("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
  return JpegPart(0xE1, Bytes(text.begin(), text.end()));
}();

INSTANTIATE_TEST_SUITE_P(
    Files, JpegExifSegmentPlaceTest,
    ::testing::Values(
        ExifPlaceCase{"RightAfterTheStart", Joined({kStart, JpegPart(0xE1, ExifOfOrientation(6)), kEnd}),
                      ExifInfo::kParsed, 6},
        ExifPlaceCase{"BehindJfifAndXmp",
                      Joined({kStart, JpegPart(0xE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}), kXmp,
                              JpegPart(0xE1, ExifOfOrientation(8)), kEnd}),
                      ExifInfo::kParsed, 8},
        ExifPlaceCase{"PaddedAfterTheEnd",
                      Joined({kStart, JpegPart(0xE1, ExifOfOrientation(3)), kEnd, Bytes{0, 0, 0xFF, 0xFF, 0}}),
                      ExifInfo::kParsed, 3},
        ExifPlaceCase{"WithoutEndMarker", Joined({kStart, JpegPart(0xE1, ExifOfOrientation(6)), Bytes{1, 2}}),
                      ExifInfo::kNotJpeg, 0},
        ExifPlaceCase{"NotAJpeg", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ExifInfo::kNotJpeg, 0},
        ExifPlaceCase{"TooShort", Bytes{0xFF, 0xD8, 0xFF}, ExifInfo::kNotJpeg, 0},
        ExifPlaceCase{"WithoutExif", Joined({kStart, kXmp, kEnd}), ExifInfo::kNoExif, 0},
        ExifPlaceCase{"BehindTheScan",
                      Joined({kStart, JpegPart(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0}), JpegPart(0xE1, ExifOfOrientation(6)),
                              kEnd}),
                      ExifInfo::kNoExif, 0},
        ExifPlaceCase{"BehindTheFirst64KiB",
                      Joined({kStart, JpegPart(0xE2, Bytes(0xFFFD, 0)), JpegPart(0xE1, ExifOfOrientation(6)), kEnd}),
                      ExifInfo::kNoExif, 0},
        ExifPlaceCase{"ShorterThanAnyBlock", Joined({kStart, JpegPart(0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}), kEnd}),
                      ExifInfo::kCorrupt, 0},
        ExifPlaceCase{"LongerThanTheFile",
                      Joined({kStart, Bytes{0xFF, 0xE1, 0x40, 0x00}, ExifOfOrientation(6), kEnd}), ExifInfo::kCorrupt,
                      0}),
    [](const ::testing::TestParamInfo<ExifPlaceCase>& info) { return info.param.name; });

TEST(JpegExifSegmentTest, ReadingTheOrientationOfA300MegabyteFileKeepsLittleInMemory) {
  // Sparse: the block at the start, the end marker 300 MB later, nothing written between.
  const std::string path =
      WrittenFile("大文件.jpg", Joined({kStart, JpegPart(0xE1, ExifOfOrientation(6)), JpegPart(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0})}));
  constexpr uintmax_t kSize = 300u << 20;
  std::filesystem::resize_file(platform::TextCodec::Utf8ToPath(path), kSize - 2);
  std::ofstream(platform::TextCodec::Utf8ToPath(path), std::ios::binary | std::ios::app).write("\xFF\xD9", 2);
  ASSERT_EQ(std::filesystem::file_size(platform::TextCodec::Utf8ToPath(path)), kSize);
  ASSERT_TRUE(corvane::test::ResetPeakResident());
  const size_t before = corvane::test::ResidentBytes();
  EXPECT_EQ(BitmapUtils::GetImageExifOrientation(platform::TextCodec::Utf8ToWide(path)), 6);
  EXPECT_LT(corvane::test::PeakResidentBytes(), before + (16u << 20));
}

}  // namespace
