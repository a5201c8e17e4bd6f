#include "phone/features/fileaction/PhoneFilePath.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/paths/SafePath.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

std::mutex whiteboardFolderMutex;
std::function<std::wstring()> whiteboardFolderSource;

std::wstring WhiteboardFolder() {
  std::function<std::wstring()> source;
  {
    std::lock_guard<std::mutex> lock(whiteboardFolderMutex);
    source = whiteboardFolderSource;
  }
  if (!source) {
    CLOG(WARNING) << "no whiteboard folder was given";
    return std::wstring();
  }
  return source();
}

std::vector<std::string> SplitOnSeparators(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

bool ParseInt(const std::string& text, int& value) {
  try {
    std::size_t used = 0;
    value = std::stoi(text, &used);
    return used > 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

fs::path PhoneFilePath::ReceiveRoot() {
  return platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetReceiveDirectory());
}

int PhoneFilePath::UserInfoValue(const std::string& userInfo, const std::string& key) {
  const std::size_t at = userInfo.find(key);
  if (at == std::string::npos) {
    return 0;
  }
  const std::size_t begin = at + key.size();
  const std::size_t end = userInfo.find(';', begin);
  int value = 0;
  return ParseInt(userInfo.substr(begin, end == std::string::npos ? std::string::npos : end - begin), value) ? value
                                                                                                             : 0;
}

PhoneFilePath::SlideThumbnail PhoneFilePath::ParseSlideThumbnail(const std::string& fileName,
                                                                 const std::string& userInfo) {
  SlideThumbnail thumbnail;
  thumbnail.width = UserInfoValue(userInfo, "width=");
  thumbnail.height = UserInfoValue(userInfo, "height=");
  const std::vector<std::string> parts = SplitOnSeparators(fileName);
  ParseInt(parts.back().substr(0, 4), thumbnail.slideNumber);
  return thumbnail;
}

bool PhoneFilePath::ReceivedFile(const std::string& deviceUUID, const std::string& fileName, fs::path& path) {
  return platform::SafePath::Join(ReceiveRoot(), std::vector<std::string>{deviceUUID, fileName}, path);
}

bool PhoneFilePath::PhoneFolder(const std::string& deviceUUID, fs::path& path) {
  return platform::SafePath::Join(ReceiveRoot(), deviceUUID, path);
}

void PhoneFilePath::UseWhiteboardFolder(std::function<std::wstring()> source) {
  std::lock_guard<std::mutex> lock(whiteboardFolderMutex);
  whiteboardFolderSource = std::move(source);
}

bool PhoneFilePath::Resolve(const std::string& deviceUUID, const std::string& fileName, const std::string& userInfo,
                            fs::path& path) {
  bool resolved = false;
  if (deviceUUID == kSlideThumbnailDevice) {
    const std::string temp = platform::KnownFolders::UserTemp();
    if (temp.empty()) {
      CLOG(WARNING) << "failed to get temp path";
      path.clear();
      return false;
    }
    const SlideThumbnail thumbnail = ParseSlideThumbnail(fileName, userInfo);
    std::vector<std::string> names = SplitOnSeparators(fileName);
    char name[64];
    std::snprintf(name, sizeof name, "%04d_%dw_%dh.jpg", thumbnail.slideNumber, thumbnail.width, thumbnail.height);
    names.back() = name;
    resolved = platform::SafePath::Join(fs::path(temp) / "Corvane", names, path);
  } else if (deviceUUID == kWhiteboardThumbnailDevice) {
    const std::wstring folder = WhiteboardFolder();
    resolved = !folder.empty() && platform::SafePath::Join(platform::TextCodec::WideToPath(folder),
                                                           std::vector<std::string>{userInfo, fileName}, path);
  } else {
    resolved = ReceivedFile(deviceUUID, fileName, path);
  }
  if (!resolved) {
    CLOG(WARNING) << "refused file " << fileName << " of " << deviceUUID;
  }
  return resolved;
}
