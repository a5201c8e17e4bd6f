#pragma once

#include <QDate>

#include <functional>
#include <mutex>
#include <string>

// The main program's settings: its folders, the per-user "config.ini" (section "GENERAL") and the
// download URL of the global configuration. One process-wide instance
// (Singleton<ApplicationSetting>), filled by Init at start-up on the main thread; afterwards every
// getter and setter may be called from any thread. A setter writes its key to the file at once.
class ApplicationSetting {
 public:
  // The connected phone's guid, empty while no phone is connected.
  using ClientGuidSource = std::function<std::string()>;

  ApplicationSetting() = default;
  ApplicationSetting(const ApplicationSetting&) = delete;
  ApplicationSetting& operator=(const ApplicationSetting&) = delete;

  void Init();

  std::string GetGuid();
  // The guid's last four characters; empty when it is shorter.
  std::string GetGuidSuffix();
  std::string GetHotspotPassword();
  std::wstring GetPassword();
  std::wstring GetDeviceName();
  bool GetAutoStart();
  bool IsFirstOpen();
  std::wstring GetQtLang();
  int GetQRCodeType();
  int GetBlackboardCameraIndex();
  std::wstring GetBoardColor();
  std::wstring GetDownloadUrl();
  // Ends with a separator.
  std::wstring GetReceiveDirectory();
  // While a phone is connected, the receive folder followed by the phone's guid (or, when the guid
  // is not a plain folder name, by a digest of it); otherwise the receive folder.
  std::wstring GetClientReceiveDirectory();
  std::wstring GetQRCodeFilePath();
  bool IsProductInstallingCheckedToday();

  void SetAutoStart(bool autoStart);
  void SetPassword(const std::wstring& password);
  void SetDeviceName(const std::wstring& deviceName);
  void SetQtLang(const std::wstring& qtLang);
  void SetQRCodeType(int type);
  void SetBoardColor(const std::wstring& boardColor);
  // Stores today's date.
  void SetProductInstallingCheckedDate();

  // The phone link tells the settings how to learn the connected phone (the settings sit below it).
  void SetClientGuidSource(ClientGuidSource source);

 private:
  // The section of config.ini that holds every setting.
  static constexpr wchar_t kGeneralSection[] = L"GENERAL";

  void LoadReceiveDirectory();
  void LoadConfig();
  void LoadFirstOpenFlag();
  void LoadGlobalConfig();
  void LoadHotspotPassword();
  void WriteConfig(const std::wstring& key, const std::wstring& value);
  void ReadConfigText(const wchar_t* key, std::wstring& field);
  void ReadConfigInt(const wchar_t* key, int& field);

  std::wstring qrCodeFilePath_;
  std::wstring configFilePath_;
  std::string guid_;
  std::string hotspotPassword_;
  std::wstring password_;
  std::wstring deviceName_;
  bool autoStart_ = false;
  bool firstOpen_ = false;
  QDate productsCheckedDate_;
  std::wstring qtLang_;
  int qrCodeType_ = 0;
  int blackboardCameraIndex_ = 0;
  std::wstring receiveDirectory_;
  std::recursive_mutex mutex_;
  std::wstring downloadUrl_;
  std::wstring boardColor_;
  ClientGuidSource clientGuidSource_;
};
