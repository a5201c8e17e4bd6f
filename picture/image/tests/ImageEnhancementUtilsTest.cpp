#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "picture/image/ImageEnhancementUtils.h"
#include "picture/image/QuellonPaperApi.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::LogCapture;

// The keys of a parameter file with their positions in the library call.
struct KeyPosition {
  const char* key;
  int position;
};
constexpr KeyPosition kKeyPositions[] = {
    {"alpha", 5},          {"sigma", 6},      {"sigma2", 14},           {"graThreshold", 7},
    {"graRatio", 8},       {"graDenoiseThreshold", 9}, {"bgThreshold", 10}, {"bgR", 11},
    {"bgG", 12},           {"bgB", 13},       {"thinningSize", 15},     {"smoothSigma", 16},
    {"colorEnhanceRatio", 17}, {"enhanceRatio", 18}, {"maxStrokeWidth", 19}, {"denoiseIntensity", 20},
    {"enhanceLevel", 21},
};

// What the recording library saw of one call.
struct EnhanceCall {
  std::string input;
  std::string output;
  int reserved1 = -1;
  int reserved2 = -1;
  std::vector<double> arguments;  // positions 5 to 21
};

std::vector<EnhanceCall> recordedCalls;
std::vector<void*> releasedBuffers;
int recordedResult = 0;

int RecordEnhance(const char* input, int reserved1, int reserved2, const char* output, double alpha, double sigma,
                  double graThreshold, double graRatio, double graDenoiseThreshold, double bgThreshold, double bgR,
                  double bgG, double bgB, double sigma2, double thinningSize, double smoothSigma,
                  double colorEnhanceRatio, double enhanceRatio, int maxStrokeWidth, double denoiseIntensity,
                  double enhanceLevel) {
  recordedCalls.push_back({input, output, reserved1, reserved2,
                           {alpha, sigma, graThreshold, graRatio, graDenoiseThreshold, bgThreshold, bgR, bgG, bgB,
                            sigma2, thinningSize, smoothSigma, colorEnhanceRatio, enhanceRatio,
                            static_cast<double>(maxStrokeWidth), denoiseIntensity, enhanceLevel}});
  return recordedResult;
}

void RecordRelease(void* buffer) { releasedBuffers.push_back(buffer); }

const QuellonPaperApi kRecordingLibrary = {RecordEnhance, RecordRelease};

// The arguments 5 to 21 of a file written by WriteParams with `base`.
std::vector<double> ArgumentsOf(int base) {
  std::vector<double> arguments;
  for (int position = 5; position <= 21; ++position) arguments.push_back(base + position);
  return arguments;
}

// Tests through the recording library, with parameter folders of the case's own.
class ImageEnhancementUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recordedCalls.clear();
    releasedBuffers.clear();
    recordedResult = 0;
    QuellonPaperApi::SetForTesting(&kRecordingLibrary);
    userFolder_ = corvane::test::CaseFolder() + "/用户";
    resourceFolder_ = corvane::test::CaseFolder() + "/资源";
    fs::create_directories(userFolder_);
    fs::create_directories(resourceFolder_);
  }

  void TearDown() override {
    QuellonPaperApi::SetForTesting(nullptr);
    Singleton<ApplicationSetting>::Instance()->SetBoardColor(L"");
  }

  // A parameter file whose key at position p holds base + p, without `missingKey`.
  static void WriteParams(const std::string& folder, const std::string& name, int base,
                          const std::string& missingKey = "") {
    std::ofstream file(folder + "/" + name, std::ios::trunc);
    file << "[GENERAL]\n";
    for (const KeyPosition& key : kKeyPositions) {
      if (key.key != missingKey) file << key.key << "=" << base + key.position << "\n";
    }
  }

  std::unique_ptr<ImageEnhancementUtils> Make() {
    return std::make_unique<ImageEnhancementUtils>(CommonUtils::Utf8ToWide(userFolder_),
                                                   CommonUtils::Utf8ToWide(resourceFolder_));
  }

  // The arguments 5 to 21 of one enhancement; empty when the library was not called.
  std::vector<double> ArgumentsOfOneCall(ImageEnhancementUtils& utils) {
    const size_t before = recordedCalls.size();
    EXPECT_TRUE(utils.EnhanceWhiteboardByPath(L"in.jpg", L"out.jpg"));
    return recordedCalls.size() == before + 1 ? recordedCalls.back().arguments : std::vector<double>();
  }

  std::string userFolder_;
  std::string resourceFolder_;
};

TEST_F(ImageEnhancementUtilsTest, TheLibraryGetsPathsZerosAndTheFilesValuesInItsOrder) {
  WriteParams(resourceFolder_, "QuellonParamGreen.ini", 100);
  auto utils = Make();
  const std::wstring input = L"/照片/黑板_corrected.jpg";
  const std::wstring output = L"/照片/黑板.jpg";
  ASSERT_TRUE(utils->EnhanceWhiteboardByPath(input, output));
  ASSERT_EQ(recordedCalls.size(), 1u);
  EXPECT_EQ(recordedCalls[0].input, "/照片/黑板_corrected.jpg");
  EXPECT_EQ(recordedCalls[0].output, "/照片/黑板.jpg");
  EXPECT_EQ(recordedCalls[0].reserved1, 0);
  EXPECT_EQ(recordedCalls[0].reserved2, 0);
  EXPECT_EQ(recordedCalls[0].arguments, ArgumentsOf(100));
  EXPECT_EQ(releasedBuffers, std::vector<void*>{nullptr}) << "one release of null once the parameters loaded";
}

TEST_F(ImageEnhancementUtilsTest, APerUserCopyWinsUnlessAKeyIsMissing) {
  struct Case {
    const char* name;
    const char* missingKey;
    int expectedBase;
  } cases[] = {
      {"complete per-user copy", "", 100},
      {"first key missing", "alpha", 200},
      {"the integer missing", "maxStrokeWidth", 200},
      {"last key missing", "enhanceLevel", 200},
  };
  WriteParams(resourceFolder_, "QuellonParamGreen.ini", 200);
  for (const Case& c : cases) {
    WriteParams(userFolder_, "QuellonParamGreen.ini", 100, c.missingKey);
    auto utils = Make();
    EXPECT_EQ(ArgumentsOfOneCall(*utils), ArgumentsOf(c.expectedBase)) << c.name;
  }
}

TEST_F(ImageEnhancementUtilsTest, TheBoardColourPicksTheFile) {
  struct Case {
    const wchar_t* boardColor;
    int expectedBase;
    const char* file;
  } cases[] = {
      {L"Black", 300, "QuellonParamBlack.ini"}, {L"Green", 400, "QuellonParamGreen.ini"},
      {L"Blue", 400, "QuellonParamGreen.ini"},  {L"", 400, "QuellonParamGreen.ini"},
      {L"黑色", 400, "QuellonParamGreen.ini"},   {L"black", 400, "QuellonParamGreen.ini"},
  };
  WriteParams(resourceFolder_, "QuellonParamBlack.ini", 300);
  WriteParams(resourceFolder_, "QuellonParamGreen.ini", 400);
  for (const Case& c : cases) {
    const std::string name = CommonUtils::WideToUtf8(c.boardColor);
    Singleton<ApplicationSetting>::Instance()->SetBoardColor(c.boardColor);
    LogCapture log;
    auto utils = Make();
    EXPECT_TRUE(log.Contains(std::string("load color param file ") + c.file)) << name;
    EXPECT_EQ(ArgumentsOfOneCall(*utils), ArgumentsOf(c.expectedBase)) << name;
  }
}

TEST_F(ImageEnhancementUtilsTest, SwitchingReadsOnlyForAnotherModeAndAFailedSwitchKeepsTheSet) {
  const std::string green = resourceFolder_ + "/QuellonParamGreen.ini";
  WriteParams(resourceFolder_, "QuellonParamGreen.ini", 400);
  auto utils = Make();
  fs::remove(green);

  {
    LogCapture log;
    EXPECT_TRUE(utils->ReInit(2)) << "the mode in use";
    EXPECT_FALSE(log.Contains("load color param file"));
  }
  EXPECT_EQ(ArgumentsOfOneCall(*utils), ArgumentsOf(400));

  // A black file that is missing, or stops at a missing key, leaves every value of the green set
  // in use: none of what it held before the gap reaches the library.
  struct FailedSwitch {
    const char* name;
    bool written;
    const char* missingKey;
  } failedSwitches[] = {
      {"no black file yet", false, ""},
      {"the last key missing", true, "enhanceLevel"},
      {"the integer missing", true, "maxStrokeWidth"},
  };
  for (const FailedSwitch& c : failedSwitches) {
    if (c.written) WriteParams(resourceFolder_, "QuellonParamBlack.ini", 900, c.missingKey);
    LogCapture log;
    EXPECT_FALSE(utils->ReInit(1)) << c.name;
    EXPECT_TRUE(log.Contains("load color param file QuellonParamBlack.ini")) << c.name;
    EXPECT_TRUE(log.Contains("failed to load enhancement parameters")) << c.name;
    EXPECT_EQ(ArgumentsOfOneCall(*utils), ArgumentsOf(400)) << c.name << ": the set in use stays whole";
  }

  WriteParams(resourceFolder_, "QuellonParamBlack.ini", 300);
  EXPECT_TRUE(utils->ReInit(1)) << "a failed mode is read again";
  EXPECT_EQ(ArgumentsOfOneCall(*utils), ArgumentsOf(300));
}

TEST_F(ImageEnhancementUtilsTest, WithoutAParameterFileNothingIsEnhanced) {
  LogCapture log;
  auto utils = Make();
  EXPECT_TRUE(releasedBuffers.empty());
  EXPECT_FALSE(utils->EnhanceWhiteboardByPath(L"in.jpg", L"out.jpg"));
  EXPECT_TRUE(recordedCalls.empty());
  EXPECT_TRUE(log.Contains("failed to load enhancement parameters"));
  EXPECT_TRUE(log.Contains("failed to load param"));

  // A file that appears later is read at the next enhancement.
  WriteParams(userFolder_, "QuellonParamGreen.ini", 100);
  EXPECT_EQ(ArgumentsOfOneCall(*utils), ArgumentsOf(100));
}

TEST_F(ImageEnhancementUtilsTest, TheLibrarysFailureAndAnUnconvertiblePathGiveFalse) {
  WriteParams(resourceFolder_, "QuellonParamGreen.ini", 100);
  auto utils = Make();
  recordedResult = 2;
  {
    LogCapture log;
    EXPECT_FALSE(utils->EnhanceWhiteboardByPath(L"in.jpg", L"out.jpg"));
    EXPECT_TRUE(log.Contains("enhanceWhiteboardByPath failed"));
  }
  recordedResult = 0;
  const std::wstring loneSurrogate(1, static_cast<wchar_t>(0xD800));
  EXPECT_FALSE(utils->EnhanceWhiteboardByPath(L"/照片/" + loneSurrogate + L".jpg", L"out.jpg"));
  EXPECT_EQ(recordedCalls.size(), 1u) << "a path that would name another file never reaches the library";
}

TEST_F(ImageEnhancementUtilsTest, ValuesAreCLocaleNumbersAndTextIsZero) {
  std::ofstream(resourceFolder_ + "/QuellonParamGreen.ini")
      << "[general]\nALPHA=1.5\nsigma=abc\nsigma2=-2e1\ngraThreshold= 7 \ngraRatio=\ngraDenoiseThreshold=1,5\n"
         "bgThreshold=0\nbgR=0\nbgG=0\nbgB=0\nthinningSize=0\nsmoothSigma=0\ncolorEnhanceRatio=0\n"
         "enhanceRatio=0\nmaxStrokeWidth=12.7\ndenoiseIntensity=0\nenhanceLevel=0\n";
  auto utils = Make();
  const std::vector<double> arguments = ArgumentsOfOneCall(*utils);
  ASSERT_EQ(arguments.size(), 17u);
  EXPECT_EQ(arguments[0], 1.5) << "alpha";
  EXPECT_EQ(arguments[1], 0) << "sigma: not a number";
  EXPECT_EQ(arguments[2], 7) << "graThreshold";
  EXPECT_EQ(arguments[3], 0) << "graRatio: empty";
  EXPECT_EQ(arguments[4], 0) << "graDenoiseThreshold: a decimal comma is no C-locale number";
  EXPECT_EQ(arguments[9], -20) << "sigma2";
  EXPECT_EQ(arguments[14], 0) << "maxStrokeWidth: not a decimal integer";
}

// The shipped parameter files beside the program and the real library.
class ImageEnhancementLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::CaseFolder() + "/板书";
    fs::create_directories(folder_);
  }

  std::string folder_;
};

TEST_F(ImageEnhancementLibraryTest, TheShippedFilesHoldEveryKey) {
  for (const char* name : {"QuellonParamBlack.ini", "QuellonParamGreen.ini"}) {
    ImageEnhancementUtils utils(L"", L"");
    EXPECT_TRUE(utils.LoadParams(CommonUtils::Utf8ToWide(std::string(CORVANE_BINARY_DIR) + "/tests/resources/" + name)))
        << name;
    EXPECT_TRUE(utils.LoadParams(CommonUtils::Utf8ToWide(std::string(CORVANE_BINARY_DIR) + "/bin/resources/" + name)))
        << name;
  }
}

TEST_F(ImageEnhancementLibraryTest, ThePerUserFolderIsTheProgramsConfigurationFolder) {
  const fs::path expected = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Tavix" / "corvane_picture_image_tests";
  EXPECT_EQ(fs::path(CommonUtils::WideToUtf8(ImageEnhancementUtils::GetUserParamFolder())), expected);
  EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(ImageEnhancementLibraryTest, APhotoIsEnhancedWithTheShippedParameters) {
  QImage photo(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(30 + x, 60, 40 + y));
  }
  const std::string input = folder_ + "/黑板_corrected.jpg";
  const std::string output = folder_ + "/黑板.jpg";
  ASSERT_TRUE(photo.save(QString::fromStdString(input), "JPG"));
  ImageEnhancementUtils utils;
  ASSERT_TRUE(utils.EnhanceWhiteboardByPath(CommonUtils::Utf8ToWide(input), CommonUtils::Utf8ToWide(output)));
  EXPECT_EQ(QImage(QString::fromStdString(output)).size(), photo.size());
}

TEST_F(ImageEnhancementLibraryTest, AnInputTheLibraryCannotDecodeGivesFalseAndNoFile) {
  const std::string input = folder_ + "/坏的_corrected.jpg";
  const std::string output = folder_ + "/坏的.jpg";
  std::ofstream(input) << "no JPEG here";
  ImageEnhancementUtils utils;
  LogCapture log;
  EXPECT_FALSE(utils.EnhanceWhiteboardByPath(CommonUtils::Utf8ToWide(input), CommonUtils::Utf8ToWide(output)));
  EXPECT_TRUE(log.Contains("enhanceWhiteboardByPath failed"));
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace
