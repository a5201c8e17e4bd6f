#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/utils/CommonUtils.h"
#include "core/utils/FillOnceCache.h"
#include "core/utils/GlobalConfig.h"
#include "core/utils/VersionMarker.h"
#include "platform/paths/KnownFolders.h"
#include "platform/text/TextCodec.h"

namespace CommonUtils {
namespace {

constexpr char kDefaultVersion[] = "3.0.0.0";

// The four numbers after the marker at `text`, or nothing when they are not there: up to four
// dot-separated decimal numbers of at most 65535 each, ended by a NUL.
bool ParseMarkedVersion(const char* text, size_t size, unsigned (&parts)[4]) {
  size_t part = 0;
  size_t digits = 0;
  unsigned value = 0;
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9' && digits < 5) {
      value = value * 10 + static_cast<unsigned>(c - '0');
      ++digits;
    } else if ((c == '.' || c == '\0') && digits > 0 && value <= 0xFFFF && part < 4) {
      parts[part++] = value;
      value = 0;
      digits = 0;
      if (c == '\0') {
        return part == 4;
      }
    } else {
      return false;
    }
  }
  return false;
}

std::wstring FormatVersion(const unsigned (&parts)[4], bool withRevision) {
  std::string text = std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
  if (withRevision) {
    text += "." + std::to_string(parts[3]);
  }
  return Utf8ToWide(text);
}

// Scans the file for the version marker through one small buffer (the marker lies in the first
// megabyte of a program, which is read at every start); the prefix may straddle two reads.
bool ReadMarkedVersion(const std::filesystem::path& path, unsigned (&parts)[4]) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  constexpr std::string_view prefix = CORVANE_VERSION_MARKER_PREFIX;
  constexpr size_t kChunk = 64 * 1024;
  constexpr size_t kTail = 64;  // room for the prefix and the longest version text
  std::vector<char> window(kTail + kChunk);
  size_t kept = 0;
  while (in) {
    in.read(window.data() + kept, static_cast<std::streamsize>(kChunk));
    const std::string_view text(window.data(), kept + static_cast<size_t>(in.gcount()));
    for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
      const size_t start = at + prefix.size();
      if (ParseMarkedVersion(text.data() + start, text.size() - start, parts)) {
        return true;
      }
    }
    kept = std::min(text.size(), kTail);
    std::memmove(window.data(), text.data() + text.size() - kept, kept);
  }
  return false;
}

struct AppVersions {
  std::wstring threePart;
  std::wstring fourPart;
  bool empty() const { return fourPart.empty(); }
};

}  // namespace

std::string GetModuleDirectory() {
  // Looked up each time: an update may move the folder of a program that runs on.
  return std::filesystem::path(platform::KnownFolders::ExecutablePath()).parent_path().string();
}

std::wstring GetModuleFilePathW() { return platform::TextCodec::PathToWide(platform::KnownFolders::ExecutablePath()); }

std::string ResolveModulePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    return path;
  }
  return (std::filesystem::path(GetModuleDirectory()) / path).string();
}

std::string GetAppName() { return "Corvane"; }

const std::wstring& GetAppNameW() {
  static const std::wstring name = L"Corvane";
  return name;
}

std::wstring GetFileProductVersion(const std::wstring& filePath, bool withRevision) {
  unsigned parts[4] = {};
  if (!ReadMarkedVersion(platform::TextCodec::WideToPath(filePath), parts)) {
    return std::wstring();
  }
  return FormatVersion(parts, withRevision);
}

std::wstring GetAppProductVersion(bool withRevision) {
  static FillOnceCache<AppVersions> cache;
  const AppVersions versions = cache.Get([] {
    AppVersions found;
    unsigned parts[4] = {};
    if (ReadMarkedVersion(platform::KnownFolders::ExecutablePath(), parts)) {
      found.threePart = FormatVersion(parts, false);
      found.fourPart = FormatVersion(parts, true);
    }
    return found;
  });
  return withRevision ? versions.fourPart : versions.threePart;
}

std::string GetAppVersion() {
  const std::string version = WideToUtf8(GetAppProductVersion(true));
  return version.empty() ? kDefaultVersion : version;
}

std::string GetAppKey() {
  const std::string key = ReadInstallRegistryValue("appkey");
  if (!key.empty()) {
    return key;
  }
  const std::string setting = GlobalConfig::Read("AppKey", CORVANE_DEFAULT_APP_KEY);
  return setting.empty() ? CORVANE_DEFAULT_APP_KEY : setting;
}

}  // namespace CommonUtils
