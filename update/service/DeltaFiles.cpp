#include "update/service/DeltaFiles.h"

#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/service/TextPieces.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDiffFile[] = "diff.json";

// locPath below `root`, its separators either way round; false when an element is ".." or the
// resolved result leaves `root`.
bool PathBelow(const fs::path& root, std::string locPath, fs::path& out) {
  for (char& c : locPath) {
    c = c == '\\' ? '/' : c;
  }
  return platform::SafePath::Join(root, TextPieces::NonEmpty(locPath, '/'), out);
}

}  // namespace

bool DeltaFiles::CopyFileToDir(const std::string& source, const std::string& destination) {
  std::error_code ec;
  if (!fs::exists(source, ec)) {
    return false;
  }
  if (!fs::is_directory(destination, ec)) {
    fs::create_directories(destination, ec);
    if (ec) {
      CLOG(ERROR) << "create_directories faild:" << ec.message() << " | desPath:" << destination;
      return false;
    }
  }
  fs::directory_iterator it(source, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path target = fs::path(destination) / it->path().filename();
    std::error_code kindError;
    if (!it->is_symlink(kindError) && it->is_directory(kindError)) {
      if (!CopyFileToDir(it->path().string(), target.string())) {
        return false;
      }
      continue;
    }
    std::error_code stepError;
    if (fs::exists(fs::symlink_status(target, stepError)) && !fs::remove(target, stepError)) {
      CLOG(ERROR) << "remove newfile faild:" << stepError.message() << " | file:" << target.string();
      return false;
    }
    if (it->is_symlink(kindError)) {
      fs::copy_symlink(it->path(), target, stepError);
    } else {
      fs::copy_file(it->path(), target, stepError);
    }
    if (stepError) {
      CLOG(ERROR) << "copy_file to newfile faild:" << stepError.message() << " | src:" << it->path().string()
                  << " | newDst:" << target.string();
      return false;
    }
  }
  if (ec) {
    CLOG(ERROR) << "cannot list " << source << ": " << ec.message();
    return false;
  }
  return true;
}

void DeltaFiles::DeleteFileFromJson(const std::string& versionFolder) {
  std::ifstream file(fs::path(versionFolder) / kDiffFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Json::Value diff;
  if (!file.is_open() || !JsonTextReader::Parse(text, diff) || !diff.isArray()) {
    CLOG(WARNING) << "no list of deletions in " << versionFolder;
    return;
  }
  for (const Json::Value& element : diff) {
    if (!element.isObject() || element["operation"] != "delete" || !element["locPath"].isString()) {
      continue;
    }
    const std::string locPath = element["locPath"].asString();
    fs::path target;
    if (!PathBelow(versionFolder, locPath, target)) {
      CLOG(WARNING) << "deletion outside the version folder skipped: " << locPath.substr(0, 200);
      continue;
    }
    std::error_code ec;
    fs::remove(target, ec);
    if (ec) {
      CLOG(WARNING) << "exception:" << target.string() << " | ec:" << ec.message();
    }
  }
}
