#include "core/settings/ApplicationSetting.h"

#include <QString>

#include "core/settings/ClientFolderName.h"
#include "core/settings/IniAccess.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

constexpr size_t kGuidSuffixLength = 4;

}  // namespace

std::string ApplicationSetting::GetGuid() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return guid_;
}

std::string ApplicationSetting::GetGuidSuffix() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return guid_.size() < kGuidSuffixLength ? std::string() : guid_.substr(guid_.size() - kGuidSuffixLength);
}

std::string ApplicationSetting::GetHotspotPassword() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return hotspotPassword_;
}

std::wstring ApplicationSetting::GetPassword() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return password_;
}

std::wstring ApplicationSetting::GetDeviceName() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return deviceName_;
}

bool ApplicationSetting::GetAutoStart() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return autoStart_;
}

bool ApplicationSetting::IsFirstOpen() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return firstOpen_;
}

std::wstring ApplicationSetting::GetQtLang() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return qtLang_;
}

int ApplicationSetting::GetQRCodeType() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return qrCodeType_;
}

int ApplicationSetting::GetBlackboardCameraIndex() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return blackboardCameraIndex_;
}

std::wstring ApplicationSetting::GetBoardColor() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return boardColor_;
}

std::wstring ApplicationSetting::GetDownloadUrl() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return downloadUrl_;
}

std::wstring ApplicationSetting::GetReceiveDirectory() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return receiveDirectory_;
}

std::wstring ApplicationSetting::GetClientReceiveDirectory() {
  ClientGuidSource source;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    source = clientGuidSource_;
  }
  // Asked outside our lock: the phone link takes its own locks to answer.
  const std::string clientGuid = source ? source() : std::string();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (clientGuid.empty()) {
    return GetReceiveDirectory();
  }
  return GetReceiveDirectory() + CommonUtils::Utf8ToWide(ClientFolderName(clientGuid));
}

std::wstring ApplicationSetting::GetQRCodeFilePath() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return qrCodeFilePath_;
}

bool ApplicationSetting::IsProductInstallingCheckedToday() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return productsCheckedDate_.isValid() && productsCheckedDate_ == QDate::currentDate();
}

void ApplicationSetting::SetAutoStart(bool autoStart) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  autoStart_ = autoStart;
  WriteConfig(L"AutoStart", autoStart ? L"1" : L"0");
}

void ApplicationSetting::SetPassword(const std::wstring& password) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  password_ = password;
  WriteConfig(L"Password", password);
}

void ApplicationSetting::SetDeviceName(const std::wstring& deviceName) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  deviceName_ = deviceName;
  WriteConfig(L"DeviceName", deviceName);
}

void ApplicationSetting::SetQtLang(const std::wstring& qtLang) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  qtLang_ = qtLang;
  WriteConfig(L"QtLang", qtLang);
}

void ApplicationSetting::SetQRCodeType(int type) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  qrCodeType_ = type;
  WriteConfig(L"QRCodeWidgetIndex", std::to_wstring(type));
}

void ApplicationSetting::SetBoardColor(const std::wstring& boardColor) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  boardColor_ = boardColor;
  WriteConfig(L"BoardColor", boardColor);
}

void ApplicationSetting::SetProductInstallingCheckedDate() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  productsCheckedDate_ = QDate::currentDate();
  WriteConfig(L"ProductInstallingCheckedDate", productsCheckedDate_.toString(Qt::TextDate).toStdWString());
}

void ApplicationSetting::SetClientGuidSource(ClientGuidSource source) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  clientGuidSource_ = std::move(source);
}

void ApplicationSetting::WriteConfig(const std::wstring& key, const std::wstring& value) {
  if (configFilePath_.empty()) {
    CLOG(WARNING) << "settings not loaded, " << CommonUtils::WideToUtf8(key) << " not written";
    return;
  }
  // The connection and hotspot passwords: the file must not stay readable by other users.
  const bool secret = key == L"Password" || key == L"ap_pass";
  if (!(secret ? WriteIniSecret : WriteIniString)(configFilePath_, kGeneralSection, key, value)) {
    CLOG(WARNING) << "cannot write " << CommonUtils::WideToUtf8(key);
  }
}

void ApplicationSetting::ReadConfigText(const wchar_t* key, std::wstring& field) {
  ReadIniString(configFilePath_, kGeneralSection, key, field);
}

void ApplicationSetting::ReadConfigInt(const wchar_t* key, int& field) {
  ReadIniInt(configFilePath_, kGeneralSection, key, field);
}
