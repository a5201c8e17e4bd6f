#include "update/service/packages/ProgramOptions.h"

#include <filesystem>

#include "platform/log/Log.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/packages/PackageDownload.h"

namespace fs = std::filesystem;

bool ProgramOptions::RemoveDownLoadPackage(const std::string& appKey) {
  const std::string folder = AppConfigFile::AppDownloadFolder(appKey);
  std::error_code ec;
  if (folder.empty() || !fs::exists(folder, ec)) {
    return false;
  }
  fs::remove_all(folder, ec);
  if (ec) {
    CLOG(ERROR) << "remove_all error:" << ec.message();
    return false;
  }
  CLOG(INFO) << "remove_all success:" << folder;
  return true;
}

bool ProgramOptions::RemoveOlderPackage(const std::string& appKey, const std::string& kept) {
  const std::string folder = AppConfigFile::AppDownloadFolder(appKey);
  if (folder.empty() || kept.empty()) {
    return false;
  }
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    CLOG(ERROR) << "_findfirst error";
    return false;
  }
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code kindError;
    const std::string name = it->path().filename().string();
    if (it->is_directory(kindError) || name.find(kept) != std::string::npos ||
        name.rfind(PackageDownload::kPartialPrefix, 0) == 0) {
      continue;
    }
    std::error_code removeError;
    if (!fs::remove(it->path(), removeError)) {
      CLOG(ERROR) << "remove file faild:" << it->path().string() << " | error:" << removeError.value();
    }
  }
  return true;
}
