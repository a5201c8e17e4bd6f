#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "picture/decoding/DecodeWish.h"
#include "picture/decoding/PictureDecodePool.h"
#include "picture/tests/HugePictures.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessEnded.h"
#include "tests/support/Waiting.h"

namespace {

using Ending = DecodeOutcome::Ending;
using std::chrono::seconds;

// The decoding helpers this process runs now.
std::vector<pid_t> RunningHelpers() {
  std::vector<pid_t> helpers;
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.find(std::string("(") + PictureDecodePool::kProgramName + ") ") ==
                                         std::string::npos) {
      continue;
    }
    // The fields after the name: state, then the parent.
    const std::size_t after = line.rfind(')');
    const pid_t parent = std::stoi(line.substr(after + 4));
    if (parent == ::getpid() && line.find(") Z ") == std::string::npos) {
      helpers.push_back(std::stoi(entry->d_name));
    }
  }
  if (proc != nullptr) {
    ::closedir(proc);
  }
  return helpers;
}

// A packed SVG of 200,000 rectangles, each covering its whole canvas of 2000 x 2000: minutes of
// painting, far more than any limit of the tests lets a helper paint.
QByteArray EndlessSvg() {
  const QByteArray rectangle(R"(<rect width="2000" height="2000" fill="#123456"/>)");
  QByteArray svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000">)");
  for (int i = 0; i < 200'000; ++i) {
    svg.append(rectangle);
  }
  return corvane::test::Gzip(svg + "</svg>");
}

class PictureDecodePoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  static std::string Helper() { return platform::KnownFolders::SiblingProgram(PictureDecodePool::kProgramName); }

  // `bytes` written under `name`, open for reading.
  int Open(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.path() + "/" + name;
    EXPECT_TRUE(corvane::test::WriteBytes(path, bytes));
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(file, 0);
    files_.push_back(file);
    return file;
  }

  // A red PNG of `width` x `height`.
  int OpenRedPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(Qt::red));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return Open(QStringLiteral("红色.png"), png);
  }

  // A helper of our own: a shell script that does `script`.
  std::string FakeHelper(const std::string& script) {
    const std::string path = folder_.path().toStdString() + "/假助手";
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    ::chmod(path.c_str(), 0700);
    return path;
  }

  void TearDown() override {
    for (const int file : files_) {
      ::close(file);
    }
  }

  QTemporaryDir folder_;
  std::vector<int> files_;
};

TEST_F(PictureDecodePoolTest, APictureComesBackThroughTheSharedMemoryAtTheSizeAsked) {
  PictureDecodePool pool(Helper(), PictureDecodePool::kLimits, 1);
  const DecodeOutcome photo = pool.Decode(OpenRedPicture(6000, 100), "png", PictureFit::Kind::kPhoto);
  ASSERT_EQ(photo.ending, Ending::kDecoded) << photo.detail;
  EXPECT_EQ(photo.stored, QSize(6000, 100));
  EXPECT_EQ(photo.image.size(), QSize(5730, 95));
  EXPECT_EQ(photo.image.format(), QImage::Format_RGB32);
  EXPECT_EQ(QColor(photo.image.pixel(5000, 50)), QColor(Qt::red));
  const DecodeOutcome thumbnail = pool.Decode(OpenRedPicture(400, 300), "png", PictureFit::Kind::kThumbnail);
  ASSERT_EQ(thumbnail.ending, Ending::kDecoded) << thumbnail.detail;
  EXPECT_EQ(thumbnail.image.size(), QSize(174, 130));
}

// Each limit of the helper, passed by a picture that needs more: the helper is ended by it, and
// the picture is not shown.
struct LimitCase {
  const char* name;
  DecoderProcess::Limits limits;
  QByteArray (*picture)();
  Ending ending;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PictureDecodeLimitsTest : public PictureDecodePoolTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PictureDecodeLimitsTest, APictureThatNeedsMoreIsEndedByTheLimit) {
  PictureDecodePool pool(Helper(), GetParam().limits, 1);
  const DecodeOutcome outcome = pool.Decode(Open(QStringLiteral("图片"), GetParam().picture()), "", PictureFit::Kind::kPhoto);
  EXPECT_EQ(outcome.ending, GetParam().ending) << outcome.detail;
  EXPECT_TRUE(outcome.image.isNull());
  EXPECT_TRUE(RunningHelpers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PictureDecodeLimitsTest,
    ::testing::Values(LimitCase{"ProcessorTime", {int64_t{1} << 30, 1, seconds(120)}, EndlessSvg,
                                Ending::kOverProcessorTime},
                      LimitCase{"WallClock", {int64_t{1} << 30, 120, seconds(1)}, EndlessSvg, Ending::kOverWallClock}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(PictureDecodePoolTest, APictureThatNeedsMoreMemoryThanTheBudgetIsNotDecoded) {
  // Decoded grey at 36 MB, then made paintable at four bytes a pixel: 144 MB.
  const QByteArray grey = corvane::test::GreyPng(6000, 6000);
  PictureDecodePool small(Helper(), {int64_t{64} << 20, 60, seconds(120)}, 1);
  const DecodeOutcome refused = small.Decode(Open(QStringLiteral("灰色.png"), grey), "png", PictureFit::Kind::kPhoto);
  EXPECT_EQ(refused.ending, Ending::kRefused);
  EXPECT_NE(refused.detail.find("memory"), std::string::npos) << refused.detail;
  EXPECT_TRUE(refused.image.isNull());
  PictureDecodePool enough(Helper(), PictureDecodePool::kLimits, 1);
  const DecodeOutcome decoded = enough.Decode(Open(QStringLiteral("灰色.png"), grey), "png", PictureFit::Kind::kPhoto);
  ASSERT_EQ(decoded.ending, Ending::kDecoded) << decoded.detail;
  EXPECT_EQ(decoded.image.size(), QSize(3840, 3840));
}

// Limits the endless picture never reaches while a test looks.
const DecoderProcess::Limits kPatient{int64_t{1} << 30, 600, seconds(600)};

TEST_F(PictureDecodePoolTest, APictureBeingDecodedHoldsUpNoOther) {
  PictureDecodePool pool(Helper(), kPatient, 2);
  const int endless = Open(QStringLiteral("无尽.svgz"), EndlessSvg());
  auto first = std::async(std::launch::async, [&] { return pool.Decode(endless, "svgz", PictureFit::Kind::kPhoto); });
  ASSERT_TRUE(corvane::test::PollUntil([] { return !RunningHelpers().empty(); }));
  const DecodeOutcome second = pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto);
  EXPECT_EQ(second.ending, Ending::kDecoded) << second.detail;
  EXPECT_EQ(first.wait_for(seconds(0)), std::future_status::timeout) << "the endless picture ended first";
  pool.Stop();
  EXPECT_EQ(first.get().ending, Ending::kNotRun);
}

TEST_F(PictureDecodePoolTest, StopKillsTheHelperThatRunsAndRunsNoMore) {
  PictureDecodePool pool(Helper(), kPatient, 1);
  const int endless = Open(QStringLiteral("无尽.svgz"), EndlessSvg());
  auto running = std::async(std::launch::async, [&] { return pool.Decode(endless, "svgz", PictureFit::Kind::kPhoto); });
  std::vector<pid_t> helpers;
  ASSERT_TRUE(corvane::test::PollUntil([&] { return !(helpers = RunningHelpers()).empty(); }));
  pool.Stop();
  // Stop has waited for the run: its helper is killed and reaped.
  EXPECT_TRUE(corvane::test::ProcessEnded(helpers.front()));
  EXPECT_TRUE(RunningHelpers().empty());
  EXPECT_EQ(running.get().ending, Ending::kNotRun);
  const DecodeOutcome after = pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto);
  EXPECT_EQ(after.ending, Ending::kNotRun);
  EXPECT_TRUE(RunningHelpers().empty());
  pool.Stop();
}

// A picture nobody waits for any more: its helper is killed at once, the pool serves on, and the
// end is not one that decoding the file again would meet.
TEST_F(PictureDecodePoolTest, AGivenUpDecodingKillsItsHelperAndIsNotRemembered) {
  PictureDecodePool pool(Helper(), kPatient, 1);
  const int endless = Open(QStringLiteral("无尽.svgz"), EndlessSvg());
  DecodeWish wish;
  auto running = std::async(std::launch::async, [&] {
    return pool.Decode(endless, "svgz", PictureFit::Kind::kPhoto, wish.Descriptor());
  });
  std::vector<pid_t> helpers;
  ASSERT_TRUE(corvane::test::PollUntil([&] { return !(helpers = RunningHelpers()).empty(); }));
  wish.GiveUp();
  ASSERT_EQ(running.wait_for(seconds(10)), std::future_status::ready) << "the helper ran on";
  const DecodeOutcome outcome = running.get();
  EXPECT_EQ(outcome.ending, Ending::kNotRun) << outcome.detail;
  EXPECT_FALSE(outcome.Lasting());
  EXPECT_TRUE(corvane::test::ProcessEnded(helpers.front()));
  const DecodeOutcome after = pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto);
  EXPECT_EQ(after.ending, Ending::kDecoded) << after.detail;
}

// Helpers that do not keep to their part: whatever they answer, the program takes no pixels it
// has not checked, and no answer holds it up.
struct LyingHelperCase {
  const char* name;
  const char* script;
  Ending ending;
};

void PrintTo(const LyingHelperCase& c, std::ostream* os) { *os << c.name; }

class LyingHelperTest : public PictureDecodePoolTest, public ::testing::WithParamInterface<LyingHelperCase> {};

TEST_P(LyingHelperTest, ItsPixelsAreNotTaken) {
  PictureDecodePool pool(FakeHelper(GetParam().script), {int64_t{1} << 30, 60, seconds(3)}, 1);
  const DecodeOutcome outcome = pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kThumbnail);
  EXPECT_EQ(outcome.ending, GetParam().ending) << outcome.detail;
  EXPECT_TRUE(outcome.image.isNull());
  for (const char c : outcome.detail) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "a control character in " << outcome.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LyingHelperTest,
    ::testing::Values(
        LyingHelperCase{"LargerThanTheKindsBound", "echo 'decoded rgb32 697 10 697 10'", Ending::kFailed},
        LyingHelperCase{"OfNoPixels", "echo 'decoded rgb32 0 10 0 10'", Ending::kFailed},
        LyingHelperCase{"OfANegativeSize", "echo 'decoded argb32p -4 -4 4 4'", Ending::kFailed},
        LyingHelperCase{"InAnotherFormat", "echo 'decoded rgb16 10 10 10 10'", Ending::kFailed},
        LyingHelperCase{"Unfinished", "printf 'decoded rgb32 10 10 10 10'", Ending::kFailed},
        LyingHelperCase{"WithAFailureStatus", "echo 'decoded rgb32 10 10 10 10'; exit 4", Ending::kFailed},
        LyingHelperCase{"EndlessOutput", "yes decoded | head -c 50000000", Ending::kFailed},
        LyingHelperCase{"Silent", "exec sleep 60", Ending::kOverWallClock},
        // Not remembered: the out-of-memory killer's end says nothing of the picture; a crash does.
        LyingHelperCase{"KilledFromOutside", "kill -KILL $$", Ending::kEndedFromOutside},
        LyingHelperCase{"Crashing", "kill -SEGV $$", Ending::kFailed},
        LyingHelperCase{"RefusingInControlCharacters", "printf 'refused \\033[2J\\n'", Ending::kRefused}),
    [](const ::testing::TestParamInfo<LyingHelperCase>& info) { return info.param.name; });

// What a helper got started ends with it, whether the helper is ended at its bound or ends itself.
TEST_F(PictureDecodePoolTest, WhatTheHelperStartedEndsWithIt) {
  const std::string started = folder_.path().toStdString() + "/子进程";
  const struct {
    const char* name;
    const char* end;
    Ending ending;
  } cases[] = {{"ended at its bound", "exec sleep 60", Ending::kOverWallClock},
               {"ended by itself", "exit 5", Ending::kFailed}};
  for (const auto& c : cases) {
    PictureDecodePool pool(FakeHelper("sleep 377 & echo $! > '" + started + "'; " + c.end),
                           {int64_t{1} << 30, 60, seconds(3)}, 1);
    EXPECT_EQ(pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto).ending, c.ending) << c.name;
    pid_t child = 0;
    std::ifstream(started) >> child;
    ASSERT_GT(child, 0) << c.name;
    EXPECT_TRUE(corvane::test::PollUntil([child] { return corvane::test::ProcessEnded(child); })) << c.name;
  }
}

// The helper holds no descriptor of the program's beside those it is handed: its standard error is
// a pipe the program reads (and logs) within a bound, and the pixels' memory cannot grow past the
// largest picture, however much is written into it.
TEST_F(PictureDecodePoolTest, TheHelperReachesNothingOfTheProgramsThroughItsDescriptors) {
  corvane::test::LogCapture log;
  const struct {
    const char* name;
    const char* script;
    const char* said;
  } cases[] = {
      {"its standard error",
       R"sh([ "$(readlink /proc/self/fd/2)" = "$(readlink /proc/$PPID/fd/2)" ] && echo 'refused shared' ||
          echo 'refused apart')sh",
       "apart"},
      {"writes past the pixels' memory",
       "head -c 200000000 /dev/zero >&3 2>/dev/null && echo 'refused grew' || echo 'refused kept'", "kept"},
      {"what it says on its standard error", "echo 'a warning from 解码' >&2; echo 'refused said'", "said"},
  };
  for (const auto& c : cases) {
    PictureDecodePool pool(FakeHelper(c.script), {int64_t{1} << 30, 60, seconds(20)}, 1);
    const DecodeOutcome outcome = pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kThumbnail);
    EXPECT_EQ(outcome.ending, Ending::kRefused) << c.name;
    EXPECT_EQ(outcome.detail, c.said) << c.name;
  }
  EXPECT_TRUE(log.Contains("the decoding helper said: a warning from ??????")) << "its words on one line";
}

// A helper that could not enter its sandbox says nothing of the picture: it is not remembered, and
// the next decode of the same file shows it.
TEST_F(PictureDecodePoolTest, AHelperThatCannotEnterItsSandboxLeavesThePictureForTheNextDecode) {
  PictureDecodePool unable(FakeHelper("exit 4"), {int64_t{1} << 30, 60, seconds(20)}, 1);
  const DecodeOutcome outcome = unable.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto);
  EXPECT_EQ(outcome.ending, Ending::kNotRun) << outcome.detail;
  EXPECT_FALSE(outcome.Lasting());
  PictureDecodePool pool(Helper(), PictureDecodePool::kLimits, 1);
  EXPECT_EQ(pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto).ending, Ending::kDecoded);
}

TEST_F(PictureDecodePoolTest, AHelperThatCannotBeStartedDecodesNothing) {
  PictureDecodePool pool(folder_.path().toStdString() + "/没有", PictureDecodePool::kLimits, 1);
  const DecodeOutcome outcome = pool.Decode(OpenRedPicture(64, 48), "png", PictureFit::Kind::kPhoto);
  EXPECT_EQ(outcome.ending, Ending::kNotRun);
  EXPECT_TRUE(outcome.image.isNull());
}

}  // namespace
