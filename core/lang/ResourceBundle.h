#pragma once

#include <map>
#include <mutex>
#include <string>

// The texts needed before Qt exists (start-up message boxes, the update prompt): one language INI
// file from the "lang" folder beside the executable, chosen by the user's language. The instance
// is made and initialised on the main thread at start-up; lookups and later Init calls may come
// from any thread.
class ResourceBundle {
 public:
  static ResourceBundle* Instance();

  // Language files beside the executable.
  ResourceBundle();
  // Language files in `languageFolder` (which ends with a separator).
  explicit ResourceBundle(std::wstring languageFolder);

  // Scans the language folder and chooses the file of the user's language; without one, tells
  // the user once and every lookup gives "UNKNOWN".
  void Init();
  // The text of `key` in section "General" of the chosen file; when that file lacks it, the
  // English file's text; "UNKNOWN" when neither has it or no file was chosen.
  std::wstring getStringWithKey(const std::wstring& key);

 private:
  std::mutex mutex_;
  const std::wstring languageFolder_;
  std::wstring languageFile_;
  std::wstring englishFile_;  // empty when the folder has no English file
  // File name without ".ini" -> full path; names compare with their letter case.
  std::map<std::wstring, std::wstring> languageFiles_;
};
