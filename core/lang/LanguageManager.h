#pragma once

#include <QString>
#include <QTranslator>

#include <memory>
#include <mutex>
#include <string>

// Switches the Qt user interface between English (0), simplified Chinese (1) and traditional
// Chinese (2) by installing the program's and Qt's translation files, and remembers the choice
// in the settings. One instance (Singleton<LanguageManager>), made after the Qt application;
// Init and SetLanguage run on the GUI thread, GetLanguageType on any thread.
class LanguageManager {
 public:
  enum LanguageType { kEnglish = 0, kChinese = 1, kChineseTraditional = 2 };

  // Translation files from the application's folder.
  LanguageManager();
  // Translation files from `translationFolder`.
  explicit LanguageManager(QString translationFolder);
  ~LanguageManager();

  // Applies the stored language, or the system's when none is stored.
  void Init();
  void SetLanguage(int type);
  int GetLanguageType();
  // "Chinesetr", "Chinese" or "English", by the user's default language.
  static std::wstring GetSystemLanguageName();

 private:
  QString TranslationFolder() const;

  std::mutex mutex_;
  int languageType_ = kEnglish;
  const QString translationFolder_;
  std::unique_ptr<QTranslator> appTranslator_;
  std::unique_ptr<QTranslator> qtTranslator_;
};
