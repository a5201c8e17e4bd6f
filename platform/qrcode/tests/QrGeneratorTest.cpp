#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qrcode/QrGenerator.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// The bytes zbarimg reads from the image, as they are (no guessing of a character set).
std::string Scan(const std::string& image) {
  const std::string command = "zbarimg --quiet --raw -Sbinary '" + image + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, n);
  }
  ::pclose(pipe);
  return out;
}

std::string Base() { return corvane::test::TestRoot() + "/BarCode"; }

void PlantOldImage() { std::ofstream(Base() + ".bmp") << "old image"; }

int LeftoverFiles() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(corvane::test::TestRoot())) {
    count += entry.path().filename().string().rfind("BarCode.bmp.", 0) == 0 ? 1 : 0;
  }
  return count;
}

}  // namespace

TEST(QrGeneratorTest, ScannersReadBackExactlyTheText) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"address and suffix lines", "iwAACCsYzGQc=\nu1a2b\n"},
      {"hotspot lines", "iwAACCg==\nsClassroom-42\npsecret pass\nu00ff\n"},
      {"UTF-8 network name", "i\nw\xe6\x95\x99\xe5\xae\xa4 Wi-Fi\nu9z9z\n"},
      {"percent-encoded download address", "http://example.invalid/app?qr=i%0Au1a2b%0A"},
      {"a single byte", "x"},
  };
  for (const Case& c : cases) {
    PlantOldImage();
    EXPECT_EQ(MakeQRCodeVerbose(c.text.c_str(), 0, 1, Base().c_str()), 0) << c.name;
    EXPECT_EQ(Scan(Base() + ".bmp"), c.text) << c.name;
    EXPECT_EQ(LeftoverFiles(), 0) << c.name;
  }
}

TEST(QrGeneratorTest, AFailedEncodeLeavesNoStaleImage) {
  const std::string tooLong(8000, 'a');
  struct Case {
    const char* name;
    const char* text;
    int version;
    int level;
  };
  const Case cases[] = {
      {"text too long for any symbol", tooLong.c_str(), 0, 1},
      {"no text", nullptr, 0, 1},
      {"unknown correction level", "i\n", 0, 7},
      {"negative version", "i\n", -1, 1},
  };
  for (const Case& c : cases) {
    PlantOldImage();
    EXPECT_EQ(MakeQRCodeVerbose(c.text, c.version, c.level, Base().c_str()), -1) << c.name;
    EXPECT_FALSE(fs::exists(Base() + ".bmp")) << c.name;
    EXPECT_EQ(LeftoverFiles(), 0) << c.name;
  }
}

TEST(QrGeneratorTest, AnUnwritableFolderFailsWithoutLeavingFiles) {
  EXPECT_EQ(MakeQRCodeVerbose("i\n", 0, 1, (corvane::test::TestRoot() + "/missing/BarCode").c_str()), -1);
  EXPECT_FALSE(fs::exists(corvane::test::TestRoot() + "/missing"));
  EXPECT_EQ(MakeQRCodeVerbose("i\n", 0, 1, ""), -1);
  EXPECT_EQ(MakeQRCodeVerbose("i\n", 0, 1, nullptr), -1);
}

TEST(QrGeneratorTest, ANewTextReplacesTheImage) {
  ASSERT_EQ(MakeQRCodeVerbose("first", 0, 1, Base().c_str()), 0);
  ASSERT_EQ(MakeQRCodeVerbose("second", 0, 1, Base().c_str()), 0);
  EXPECT_EQ(Scan(Base() + ".bmp"), "second");
}
