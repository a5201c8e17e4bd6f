#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/quellonpaper/libQuellonPaper.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBoardWidth = 320;
constexpr int kBoardHeight = 240;
constexpr double kSigma = 40;

struct Ratios {
  double enhance = 1.6;
  double colour = 1.3;
};

int Enhance(const std::string& input, const std::string& output, double sigma = kSigma, Ratios ratios = {}) {
  return enhanceBlackboardByPathWithArguments(input.c_str(), 0, 0, output.c_str(), 0.5, sigma, 10, 0.5, 4, 90, 40,
                                              80, 60, 2.5, 1, 0.8, ratios.colour, ratios.enhance, 12, 0.3, 1);
}

// True for pixels of the chalk strokes drawn by BoardPhoto, with a margin around them.
bool NearStroke(int x, int y) { return (y >= 52 && y <= 68) || (x >= 152 && x <= 168) || (y >= 172 && y <= 188); }

// A photo of a board lit from one side: dark green-grey getting lighter to the right and down,
// with light strokes across and down.
QImage BoardPhoto() {
  QImage image(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x) {
      const int level = 20 + x * 70 / kBoardWidth + y * 20 / kBoardHeight;
      image.setPixel(x, y, qRgb(level, level + 15, level + 5));
    }
  }
  QPainter painter(&image);
  painter.setPen(QPen(QColor(235, 235, 220), 6));
  painter.drawLine(20, 60, 300, 60);
  painter.drawLine(160, 20, 160, 220);
  painter.drawLine(40, 180, 280, 180);
  return image;
}

struct Levels {
  double backgroundSpread = 0;  // standard deviation of the background's grey
  double background = 0;        // mean grey of the background
  double strokes = 0;           // mean grey along the strokes' middle lines
};

Levels Measure(const QImage& image) {
  double sum = 0;
  double squares = 0;
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!NearStroke(x, y)) {
        const double grey = qGray(image.pixel(x, y));
        sum += grey;
        squares += grey * grey;
        ++count;
      }
    }
  }
  Levels levels;
  levels.background = sum / count;
  levels.backgroundSpread = std::sqrt(squares / count - levels.background * levels.background);
  double strokes = 0;
  for (int x = 30; x < 290; ++x) strokes += qGray(image.pixel(x, 60));
  levels.strokes = strokes / 260;
  return levels;
}

class QuellonPaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::CaseFolder() + "/黑板照片";
    fs::create_directories(folder_);
    input_ = folder_ + "/板书_corrected.jpg";
    output_ = folder_ + "/板书.jpg";
  }

  void WriteBoard() { ASSERT_TRUE(BoardPhoto().save(QString::fromStdString(input_), "JPG", 95)); }

  void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  QImage Output() { return QImage(QString::fromStdString(output_)); }

  std::string folder_;
  std::string input_;
  std::string output_;
};

TEST_F(QuellonPaperTest, ABoardPhotoComesOutEvenWithItsStrokesBrighter) {
  WriteBoard();
  ASSERT_EQ(Enhance(input_, output_), QUELLONPAPER_OK);
  const QImage output = Output();
  ASSERT_EQ(output.size(), QSize(kBoardWidth, kBoardHeight));

  const Levels before = Measure(QImage(QString::fromStdString(input_)));
  const Levels after = Measure(output);
  EXPECT_LT(after.backgroundSpread, before.backgroundSpread / 2)
      << "before " << before.backgroundSpread << ", after " << after.backgroundSpread;
  EXPECT_GT(after.strokes, after.background + 100) << "strokes " << after.strokes << ", board " << after.background;

  // ImageMagick reads it too: a complete JPEG, not only one Qt forgives.
  pid_t pid = 0;
  ASSERT_TRUE(platform::Process::Start("/usr/bin/identify", {output_}, pid));
  int exitCode = -1;
  ASSERT_EQ(platform::Process::Wait(pid, 60000, exitCode), platform::Process::WaitResult::kExited);
  EXPECT_EQ(exitCode, 0);
}

TEST_F(QuellonPaperTest, TheRatiosStretchContrastAndColour) {
  WriteBoard();
  ASSERT_EQ(Enhance(input_, output_, kSigma, Ratios{1.0, 1.0}), QUELLONPAPER_OK);
  const Levels plain = Measure(Output());
  ASSERT_EQ(Enhance(input_, output_, kSigma, Ratios{2.0, 0.0}), QUELLONPAPER_OK);
  const QImage grey = Output();
  const Levels stretched = Measure(grey);
  EXPECT_GT(stretched.strokes - stretched.background, plain.strokes - plain.background + 20);
  // Colour factor 0: every pixel is its own grey (up to the JPEG's rounding).
  for (int y = 0; y < grey.height(); y += 7) {
    for (int x = 0; x < grey.width(); x += 7) {
      const QRgb pixel = grey.pixel(x, y);
      ASSERT_LE(std::abs(qRed(pixel) - qGreen(pixel)) + std::abs(qGreen(pixel) - qBlue(pixel)), 6) << x << "," << y;
    }
  }
}

TEST_F(QuellonPaperTest, AnInputItCannotDecodeFailsWithoutAnOutput) {
  WriteBoard();
  std::string jpeg;
  {
    std::ifstream in(input_, std::ios::binary);
    jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The same photo claiming 60000 x 60000 pixels in its frame header: refused before decoding.
  std::string huge = jpeg;
  const size_t frame = huge.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  huge.replace(frame + 5, 4, "\xEA\x60\xEA\x60");
  QImage png(8, 8, QImage::Format_RGB32);
  png.fill(Qt::gray);
  const std::string pngPath = folder_ + "/图.png";
  ASSERT_TRUE(png.save(QString::fromStdString(pngPath), "PNG"));
  struct Case {
    const char* name;
    std::string path;
    const char* bytes;  // written to `path` first unless null
    size_t length;
  } cases[] = {
      {"missing", folder_ + "/没有.jpg", nullptr, 0},
      {"empty", folder_ + "/空.jpg", "", 0},
      {"text", folder_ + "/文字.jpg", "not a picture at all", 20},
      {"header cut", folder_ + "/截断.jpg", jpeg.data(), 20},
      {"png", pngPath, nullptr, 0},
      {"huge", folder_ + "/巨大.jpg", huge.data(), huge.size()},
      {"folder", folder_, nullptr, 0},
  };
  for (const Case& c : cases) {
    if (c.bytes != nullptr) WriteBytes(c.path, std::string(c.bytes, c.length));
    EXPECT_EQ(Enhance(c.path, output_), QUELLONPAPER_UNREADABLE_INPUT) << c.name;
    EXPECT_FALSE(fs::exists(output_)) << c.name;
  }
}

TEST_F(QuellonPaperTest, ArgumentsOutOfRangeAreRefused) {
  WriteBoard();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double sigma;
    Ratios ratios;
  } cases[] = {
      {"sigma 0", 0, {}},        {"sigma negative", -3, {}},   {"sigma NaN", nan, {}},
      {"contrast below 0", kSigma, {-1, 1}}, {"colour infinite", kSigma, {1, infinity}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Enhance(input_, output_, c.sigma, c.ratios), QUELLONPAPER_BAD_ARGUMENT) << c.name;
    EXPECT_FALSE(fs::exists(output_)) << c.name;
  }
  EXPECT_EQ(enhanceBlackboardByPathWithArguments(nullptr, 0, 0, output_.c_str(), 0, kSigma, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 1, 1, 0, 0, 0),
            QUELLONPAPER_BAD_ARGUMENT);
  EXPECT_EQ(Enhance(input_, ""), QUELLONPAPER_BAD_ARGUMENT);
}

TEST_F(QuellonPaperTest, AnOutputThatCannotBeWrittenLeavesNoFile) {
  WriteBoard();
  const std::string missingFolder = folder_ + "/不存在/板书.jpg";
  EXPECT_EQ(Enhance(input_, missingFolder), QUELLONPAPER_UNWRITABLE_OUTPUT);
  EXPECT_FALSE(fs::exists(missingFolder));
  EXPECT_EQ(Enhance(input_, folder_), QUELLONPAPER_UNWRITABLE_OUTPUT) << "a folder is no output file";
  EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(QuellonPaperTest, AWideBlurOnATinyPictureStaysInside) {
  QImage tiny(3, 2, QImage::Format_RGB32);
  tiny.fill(QColor(90, 60, 30));
  ASSERT_TRUE(tiny.save(QString::fromStdString(input_), "JPG", 95));
  EXPECT_EQ(Enhance(input_, output_, 1e12), QUELLONPAPER_OK);
  EXPECT_EQ(Output().size(), QSize(3, 2));
}

}  // namespace
