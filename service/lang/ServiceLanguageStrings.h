#pragma once

#include <map>
#include <mutex>
#include <string>

// The service's texts (the update offer's box): one "lang*.ini" file of the main program's
// installation, chosen by "Lang" of section "GENERAL" in the service's own config.ini and, without
// one, by the user's language. "Lang" only names an entry of the files found; it is never used as a
// path. One instance per process, never freed; any thread may call it.
class ServiceLanguageStrings {
 public:
  static ServiceLanguageStrings* Instance();

  // The "lang" folder beside the executable and config.ini in the service's configuration folder.
  ServiceLanguageStrings();
  // `languageFolder` ends with a separator.
  ServiceLanguageStrings(std::wstring languageFolder, std::wstring configFile);

  // Scans the language folder and takes the configured language's file; without one, tells the
  // user in a box without caption and keeps the earlier choice.
  void SelectLanguageFile();
  // The text of `key` in section "General" of the chosen file; "UNKNOWN" when no file was chosen,
  // the key is missing or its text is empty.
  std::wstring GetString(const std::wstring& key);
  // "Lang" of config.ini; the name for the user's language id when it is empty or cannot name a
  // language file (a path, or longer than a path may be).
  std::wstring ReadConfiguredLanguage() const;

 private:
  const std::wstring languageFolder_;
  const std::wstring configFile_;
  std::mutex mutex_;
  std::wstring languageFile_;  // empty until a choice was made
  // File name without ".ini" -> full path.
  std::map<std::wstring, std::wstring> languageFiles_;
};
