#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;
using platform::TextCodec;

namespace {

std::string Repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

std::wstring RepeatedWide(wchar_t unit, int times) { return std::wstring(static_cast<size_t>(times), unit); }

// The names of files in `folder`, read through a directory listing and the codec.
std::vector<std::wstring> ListedNames(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(TextCodec::PathToWide(entry.path().filename()));
  }
  return names;
}

struct ExactName {
  const char* what;
  std::string utf8;
  std::wstring wide;
  std::u16string utf16;
};

// A name that converts exactly reaches the same file from each of its forms and comes back
// unchanged from a directory listing.
TEST(TextCodecTest, NamesRoundTripThroughTextPathAndTheFileSystem) {
  const ExactName cases[] = {
      {"ASCII", "notes.txt", L"notes.txt", u"notes.txt"},
      {"Chinese folder", "文档", L"\u6587\u6863", u"\u6587\u6863"},
      {"Chinese recording with a space", "录像 01.mp4", L"\u5F55\u50CF 01.mp4", u"\u5F55\u50CF 01.mp4"},
      {"combining mark", "e\xCC\x81", L"e\u0301", u"e\u0301"},
      {"emoji outside the BMP", "😀", L"\U0001F600", u"\U0001F600"},
      {"255 bytes, the longest file name", Repeated("文", 85), RepeatedWide(L'\u6587', 85),
       std::u16string(85, u'\u6587')},
  };
  const fs::path folder = fs::path(corvane::test::TestRoot()) / "names";
  for (const ExactName& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextCodec::Utf8ToWide(c.utf8), c.wide);
    EXPECT_EQ(TextCodec::WideToUtf8(c.wide), c.utf8);
    EXPECT_EQ(TextCodec::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(TextCodec::Utf16ToUtf8(c.utf16), c.utf8);

    const fs::path path = TextCodec::Utf8ToPath(c.utf8);
    EXPECT_EQ(path.native(), c.utf8);
    EXPECT_EQ(TextCodec::WideToPath(c.wide), path);
    EXPECT_EQ(TextCodec::PathToUtf8(path), c.utf8);
    EXPECT_EQ(TextCodec::PathToWide(path), c.wide);

    fs::remove_all(folder);
    fs::create_directory(folder);
    ASSERT_TRUE(std::ofstream(folder / TextCodec::WideToPath(c.wide)) << "x");
    EXPECT_EQ(ListedNames(folder), std::vector<std::wstring>{c.wide});
  }
}

struct FlawedName {
  const char* what;
  std::variant<std::string, std::wstring> name;
  std::string asText;  // what a text conversion makes of it
};

// Text keeps going with U+FFFD in place of a flaw; a path is refused with a log line, since the
// replacement would name another file. Nothing throws.
TEST(TextCodecTest, FlawedNamesBecomeReplacementTextButNoPath) {
  const FlawedName cases[] = {
      {"invalid UTF-8 byte", std::string("a\xFFz"), "a\xEF\xBF\xBDz"},
      {"truncated UTF-8 sequence", std::string("\xE6\x96"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong '/'", std::string("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate half in UTF-8", std::string("\xED\xA0\x80"), Repeated("\xEF\xBF\xBD", 3)},
      {"embedded NUL in UTF-8", std::string("\xE6\x96\x87\0.txt", 8), std::string("\xE6\x96\x87\0.txt", 8)},
      {"lone surrogate in wide text", std::wstring(L"\u6587") + static_cast<wchar_t>(0xD800),
       "\xE6\x96\x87\xEF\xBF\xBD"},
      {"value past U+10FFFF", std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
      {"negative wide unit", std::wstring(1, static_cast<wchar_t>(-1)), "\xEF\xBF\xBD"},
      {"embedded NUL in wide text", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const FlawedName& c : cases) {
    SCOPED_TRACE(c.what);
    corvane::test::LogCapture log;
    if (const auto* utf8 = std::get_if<std::string>(&c.name)) {
      EXPECT_EQ(TextCodec::WideToUtf8(TextCodec::Utf8ToWide(*utf8)), c.asText);
      EXPECT_EQ(TextCodec::Utf16ToUtf8(TextCodec::Utf8ToUtf16(*utf8)), c.asText);
      EXPECT_TRUE(TextCodec::Utf8ToPath(*utf8).empty());
      const fs::path onDisk(*utf8);  // as a directory listing may hand it over
      EXPECT_EQ(TextCodec::PathToUtf8(onDisk), "");
      EXPECT_EQ(TextCodec::PathToWide(onDisk), L"");
    } else {
      const std::wstring& wide = std::get<std::wstring>(c.name);
      EXPECT_EQ(TextCodec::WideToUtf8(wide), c.asText);
      EXPECT_TRUE(TextCodec::WideToPath(wide).empty());
    }
    EXPECT_TRUE(log.Contains("refused a name")) << "a refusal is logged";
  }
}

TEST(TextCodecTest, UnpairedUtf16SurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(TextCodec::Utf16ToUtf8(std::u16string{u'a', 0xD83D, u'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(TextCodec::Utf16ToUtf8(std::u16string{0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextCodecTest, Latin1BytesAreTheirOwnCodePoints) {
  EXPECT_EQ(TextCodec::Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(TextCodec::Latin1ToUtf8(std::string("\0\x7F\x80\xFF", 4)), std::string("\0\x7F\xC2\x80\xC3\xBF", 6));
}

// One byte past the file system's limit: the name converts, and the file system says no with an
// error code, not an exception.
TEST(TextCodecTest, ANameTooLongForTheFileSystemIsACleanFailure) {
  const std::wstring name = RepeatedWide(L'\u6587', 85) + L"x";
  const fs::path folder = fs::path(corvane::test::TestRoot()) / "long";
  fs::create_directory(folder);
  const fs::path path = folder / TextCodec::WideToPath(name);
  ASSERT_EQ(path.filename().native().size(), 256u);
  EXPECT_FALSE(std::ofstream(path));
  std::error_code error;
  EXPECT_FALSE(fs::create_directory(path, error));
  EXPECT_EQ(error, std::errc::filename_too_long);
  EXPECT_TRUE(ListedNames(folder).empty());
}

}  // namespace
