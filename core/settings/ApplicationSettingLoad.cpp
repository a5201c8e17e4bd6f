// Loading of ApplicationSetting at start-up: folders, "config.ini", the first-start marker and the
// global configuration.
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "core/settings/ApplicationSetting.h"
#include "core/settings/HotspotPassword.h"
#include "core/settings/IniAccess.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/paths/PrivateFolder.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kComputerNameLength = 15;  // a NetBIOS name, as Windows gives the computer name

std::wstring ComputerName() {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) {
    CLOG(WARNING) << "no host name, errno " << errno;
    return std::wstring();
  }
  std::wstring name = CommonUtils::Utf8ToWide(host);
  if (name.size() > kComputerNameLength) {
    name.resize(kComputerNameLength);
  }
  return name;
}

std::string Utf8(const std::wstring& text) { return CommonUtils::WideToUtf8(text); }

const char* SetOrEmpty(bool empty) { return empty ? "empty" : "set"; }

}  // namespace

void ApplicationSetting::Init() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const fs::path configDirectory = platform::TextCodec::WideToPath(GetConfigDirectoryW());
  CLOG(INFO) << "set config dir:" << configDirectory.string();
  if (!PathExistsA(configDirectory.string())) {
    CLOG(INFO) << "create config dir:" << configDirectory.string();
    if (!platform::KnownFolders::EnsurePrivateDirectory(configDirectory.string())) {
      CLOG(ERROR) << "create config dir fail: errno " << errno;
    }
  }
  configFilePath_ = platform::TextCodec::PathToWide(configDirectory / "config.ini");
  CLOG(INFO) << "set config file:" << Utf8(configFilePath_);
  qrCodeFilePath_ = platform::TextCodec::PathToWide(configDirectory / "BarCode.bmp");
  CLOG(INFO) << "set qr file:" << Utf8(qrCodeFilePath_);

  LoadReceiveDirectory();
  LoadConfig();
  LoadFirstOpenFlag();
  LoadGlobalConfig();
}

void ApplicationSetting::LoadReceiveDirectory() {
  std::string documents = platform::KnownFolders::Documents();
  if (!documents.empty() && !platform::KnownFolders::EnsureDirectory(documents)) {
    documents.clear();
  }
  if (documents.empty()) {
    CLOG(WARNING) << "Get documents dir failed. Error code: " << errno;
    documents = CommonUtils::GetModuleDirectory();
  }
  const fs::path folder = fs::path(documents) / GetExeStemA();
  CLOG(INFO) << "set receive dir:" << folder.string();
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none) {
    if (error && status.type() != fs::file_type::not_found) {
      CLOG(ERROR) << "call exists() function fail: " << error.message();
    }
    CLOG(INFO) << "create receive dir:" << folder.string();
    if (!platform::PrivateFolder::Create(folder)) {
      CLOG(ERROR) << "create receive dir fail: errno " << errno;
    }
  }
  receiveDirectory_ = platform::TextCodec::PathToWide(folder) + L"/";
}

void ApplicationSetting::LoadConfig() {
  CLOG(INFO) << "start load config:" << guid_;
  guid_ = GetMachineCodeText();
  CLOG(INFO) << "load guid:" << guid_;

  ReadConfigText(L"DeviceName", deviceName_);
  if (deviceName_.empty()) {
    deviceName_ = ComputerName();
  }
  CLOG(INFO) << "load deviceName:" << Utf8(deviceName_);

  LoadHotspotPassword();

  ReadConfigText(L"Password", password_);
  CLOG(INFO) << "load password:" << SetOrEmpty(password_.empty());
  int autoStart = autoStart_ ? 1 : 0;
  ReadConfigInt(L"AutoStart", autoStart);
  autoStart_ = autoStart != 0;
  CLOG(INFO) << "load autoStart:" << autoStart_;
  ReadConfigText(L"QtLang", qtLang_);
  CLOG(INFO) << "load qtLanguage:" << Utf8(qtLang_);
  ReadConfigInt(L"QRCodeWidgetIndex", qrCodeType_);
  CLOG(INFO) << "load qrCodeType" << qrCodeType_;
  ReadConfigInt(L"BlackboardCameraIndex", blackboardCameraIndex_);
  CLOG(INFO) << "load blackboard camera index" << blackboardCameraIndex_;
  std::wstring checkedDate;
  if (ReadIniString(configFilePath_, kGeneralSection, L"ProductInstallingCheckedDate", checkedDate)) {
    productsCheckedDate_ = QDate::fromString(QString::fromStdWString(checkedDate), Qt::TextDate);
  }
  ReadConfigText(L"BoardColor", boardColor_);
  CLOG(INFO) << "load board color:" << Utf8(boardColor_);
}

void ApplicationSetting::LoadHotspotPassword() {
  std::wstring stored;
  ReadIniString(configFilePath_, kGeneralSection, L"ap_pass", stored);
  if (stored.empty()) {
    hotspotPassword_ = GenerateHotspotPassword();
    if (!hotspotPassword_.empty()) {
      WriteConfig(L"ap_pass", CommonUtils::Utf8ToWide(hotspotPassword_));
    }
  } else {
    hotspotPassword_ = NormalizeHotspotPassword(Utf8(stored));
  }
  CLOG(INFO) << "load hotspot password:" << SetOrEmpty(hotspotPassword_.empty());
}

void ApplicationSetting::LoadFirstOpenFlag() {
  const std::string marker = (fs::path(GetConfigDirectoryA()) / "first").string();
  if (PathExistsA(marker)) {
    firstOpen_ = false;
    return;
  }
  firstOpen_ = true;
  if (!CreateEmptyFileA(marker)) {
    CLOG(WARNING) << "cannot create " << marker;
  }
}

void ApplicationSetting::LoadGlobalConfig() {
  const std::wstring path = platform::TextCodec::PathToWide(GlobalConfig::Path());
  std::wstring url;
  if (PathExists(path) && ReadIniString(path, kGeneralSection, L"DownloadURL", url)) {
    downloadUrl_ = url;
    CLOG(INFO) << "load download URL: " << Utf8(downloadUrl_);
  }
}
