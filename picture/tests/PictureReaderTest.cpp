#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>

#include "picture/decoder/PictureFit.h"
#include "picture/decoding/PictureDecodePool.h"
#include "picture/decoding/PictureReader.h"
#include "tests/support/OwnProcess.h"

namespace {

struct DecodeSizeCase {
  const char* name;
  QSize stored;
  QSize decoded;
};

void PrintTo(const DecodeSizeCase& c, std::ostream* os) { *os << c.name; }

class PhotoSizeTest : public ::testing::TestWithParam<DecodeSizeCase> {};

TEST_P(PhotoSizeTest, ScalesOnlyWhatIsAboveTheLimit) {
  EXPECT_EQ(PictureFit::PhotoSize(GetParam().stored), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PhotoSizeTest,
    ::testing::Values(DecodeSizeCase{"AtTheLimit", QSize(5730, 3840), QSize(5730, 3840)},
                      DecodeSizeCase{"Small", QSize(40, 30), QSize(40, 30)},
                      DecodeSizeCase{"TwelveMegapixels", QSize(4000, 3000), QSize(4000, 3000)},
                      DecodeSizeCase{"Wide", QSize(6000, 4000), QSize(5730, 3820)},
                      DecodeSizeCase{"Tall", QSize(3000, 8000), QSize(1440, 3840)},
                      DecodeSizeCase{"Thread", QSize(100000, 1), QSize(5730, 1)}),
    [](const ::testing::TestParamInfo<DecodeSizeCase>& info) { return info.param.name; });

uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

void AppendBigEndian(QByteArray& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.append(static_cast<char>((value >> shift) & 0xFF));
  }
}

TEST(PictureReaderTest, AHeaderClaimingAHugePictureIsNeverDecodedWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A PNG whose only chunk claims 60000 x 40000 RGBA pixels (9.6 GB decoded).
  QByteArray chunk("IHDR");
  AppendBigEndian(chunk, 60000);
  AppendBigEndian(chunk, 40000);
  chunk.append("\x08\x06\x00\x00\x00", 5);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  AppendBigEndian(png, 13);
  png.append(chunk);
  AppendBigEndian(png, Crc32(chunk));
  const QString path = folder.path() + QStringLiteral("/巨大.png");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(png);
  file.close();
  EXPECT_TRUE(PictureReader::Read(path.toStdWString()).isNull());
}

// A picture of `size` in `colour`, saved as `name` (its suffix naming the format) in `folder`.
QString SavedPicture(const QTemporaryDir& folder, const QString& name, QSize size, Qt::GlobalColor colour) {
  const QString path = folder.path() + "/" + name;
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  EXPECT_TRUE(picture.save(path));
  return path;
}

TEST(PictureReaderTest, ALargePhotoIsDecodedScaledDown) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = SavedPicture(folder, QStringLiteral("大.jpg"), QSize(6000, 4000), Qt::darkCyan);
  EXPECT_EQ(PictureReader::Read(path.toStdWString()).size(), QSize(5730, 3820));
}

TEST(PictureReaderTest, AFileReadBeforeIsNotDecodedAgainUnlessItChanged) {
  // It stops the program's decoding helpers.
  CORVANE_CASE_IN_OWN_PROCESS();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = SavedPicture(folder, QStringLiteral("再看.png"), QSize(300, 200), Qt::darkCyan);
  ASSERT_EQ(PictureReader::Read(path.toStdWString()).size(), QSize(300, 200));
  // No helper runs from here on: what is read comes from what was decoded before.
  PictureDecodePool::Shared().Stop();
  EXPECT_EQ(PictureReader::Read(path.toStdWString()).size(), QSize(300, 200));
  EXPECT_TRUE(PictureReader::Read(path.toStdWString(), PictureFit::Kind::kThumbnail).isNull());
  SavedPicture(folder, QStringLiteral("再看.png"), QSize(300, 200), Qt::red);
  EXPECT_TRUE(PictureReader::Read(path.toStdWString()).isNull()) << "a changed file is decoded anew";
}

}  // namespace
