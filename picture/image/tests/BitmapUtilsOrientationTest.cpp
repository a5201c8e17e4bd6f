#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "picture/image/BitmapUtils.h"
#include "picture/image/tests/ExifSamples.h"
#include "platform/text/TextCodec.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

// The log lines of GetImageExifOrientation with their severities.
class OrientationLog : public corvane::test::LogCapture {
 public:
  void send(google::LogSeverity severity, const char* full, const char* base, int line, const struct ::tm* time,
            const char* message, size_t length) override {
    const std::string text(message, length);
    if (text.find("BitmapUtils::GetImageExifOrientation") != std::string::npos) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(severity, text);
    }
    LogCapture::send(severity, full, base, line, time, message, length);
  }

  std::vector<std::pair<google::LogSeverity, std::string>> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<google::LogSeverity, std::string>> lines_;
};

// A copy of an exiftool sample under a Chinese name in the case's folder, as a wide path.
std::wstring ChineseCopy(const std::string& sample, const std::string& name) {
  const std::string path = corvane::test::CaseFolder() + "/" + name;
  std::filesystem::copy_file(platform::TextCodec::Utf8ToPath(corvane::test::ExifSamplePath(sample)),
                             platform::TextCodec::Utf8ToPath(path),
                             std::filesystem::copy_options::overwrite_existing);
  return platform::TextCodec::Utf8ToWide(path);
}

TEST(BitmapUtilsOrientationTest, EveryOrientationAndTheAngleThatTurnsItUpright) {
  const int angles[] = {0, 0, 180, 0, 0, 90, 0, 270};
  for (bool littleEndian : {true, false}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const std::string sample = corvane::test::OrientationSampleName(orientation, littleEndian);
      const std::wstring path = ChineseCopy(sample, "课堂照片 " + sample);
      OrientationLog log;
      EXPECT_EQ(BitmapUtils::GetImageExifOrientation(path), orientation) << sample;
      EXPECT_EQ(BitmapUtils::GetImageRotationAngle(path), angles[orientation - 1]) << sample;
      EXPECT_TRUE(log.Lines().empty()) << sample;
    }
  }
}

// A picture without EXIF is the common case and says nothing; one that cannot be read says so once.
TEST(BitmapUtilsOrientationTest, FilesWithoutOrientationGiveZeroAndOnlyUnreadableOnesALogLine) {
  const std::string folder = corvane::test::CaseFolder();
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/截图.png"), "PNG"));
  struct Case {
    const char* name;
    std::wstring path;
    google::LogSeverity severity;
    std::string text;  // empty: no line
  } cases[] = {
      {"a PNG", platform::TextCodec::Utf8ToWide(folder + "/截图.png"), google::GLOG_INFO, ""},
      {"a JPEG without EXIF", ChineseCopy("plain.jpg", "没有元数据.jpg"), google::GLOG_INFO, ""},
      {"a missing file", platform::TextCodec::Utf8ToWide(folder + "/不存在的照片.jpg"), google::GLOG_ERROR,
       "Read image EXIF failed."},
      {"a folder", platform::TextCodec::Utf8ToWide(folder), google::GLOG_ERROR, "Read image EXIF failed."},
  };
  for (const Case& c : cases) {
    OrientationLog log;
    EXPECT_EQ(BitmapUtils::GetImageExifOrientation(c.path), 0) << c.name;
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), c.text.empty() ? 0u : 1u) << c.name;
    if (!lines.empty()) {
      EXPECT_EQ(lines[0].first, c.severity) << c.name;
      EXPECT_NE(lines[0].second.find(c.text), std::string::npos) << c.name << ": " << lines[0].second;
    }
    EXPECT_EQ(BitmapUtils::GetImageRotationAngle(c.path), 0) << c.name;
  }
}

}  // namespace
