#include "media/SystemUtils.h"

#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "media/SDLRenderProbe.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "platform/log/Log.h"
#include "platform/msgbox/WarningBox.h"
#include "platform/text/TextCodec.h"

SystemUtils* SystemUtils::GetInstance() {
  static SystemUtils* const instance = new SystemUtils();
  return instance;
}

bool SystemUtils::HasKnownDisplayAdapter() {
  const std::vector<std::string> drivers = platform::DisplayAdapters::DrmDrivers();
  if (!drivers.empty()) {
    CLOG(INFO) << "known display adapter: " << drivers.front();
    return true;
  }
  if (SDLRenderProbe::CanRender()) {
    CLOG(INFO) << "known display adapter: the display renders";
    return true;
  }
  CLOG(INFO) << "no display adapter of a known maker: no DRM device with a driver and the display cannot draw";
  return false;
}

void SystemUtils::ShowWarningAsync(const std::wstring& text) {
  platform::ShowWarningBoxAsync(text, QCoreApplication::translate("SystemUtils", "Error").toStdWString());
}

bool SystemUtils::DeleteDirectory(const std::wstring& path) {
  const std::filesystem::path given = platform::TextCodec::WideToPath(path);
  if (path.empty() || path.back() != L'/' || !given.is_absolute()) {
    CLOG(WARNING) << "refused: not an absolute folder path ending in a separator";
    return false;
  }
  const std::filesystem::path folder = given.parent_path();  // the trailing separator dropped
  const std::string name = folder.filename().string();
  if (folder == folder.root_path() || name.empty() || name == "." || name == "..") {
    CLOG(WARNING) << "refused to delete " << folder.string();
    return false;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) {
    CLOG(WARNING) << "not a folder: " << folder.string();
    return false;
  }
  std::filesystem::remove_all(folder, error);
  if (error) {
    CLOG(WARNING) << "cannot delete " << folder.string() << ": " << error.message();
    return false;
  }
  CLOG(INFO) << "deleted " << folder.string();
  return true;
}
