#include "core/lang/LanguageManager.h"

#include <QCoreApplication>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "platform/locale/UserLanguage.h"
#include "platform/log/Log.h"

namespace {

constexpr wchar_t kEnglishName[] = L"English";
constexpr wchar_t kChineseName[] = L"Chinese";
constexpr wchar_t kChineseTraditionalName[] = L"Chinesetr";

struct TranslationFiles {
  const char* program;
  const char* qt;
};

TranslationFiles FilesOf(int type) {
  switch (type) {
    case LanguageManager::kChinese:
      return {"corvane_zh.qm", "qt_zh_CN.qm"};
    case LanguageManager::kChineseTraditional:
      return {"corvane_tw.qm", "qt_zh_TW.qm"};
    default:
      return {"corvane_en.qm", "qt_en.qm"};
  }
}

std::wstring NameOf(int type) {
  switch (type) {
    case LanguageManager::kEnglish:
      return kEnglishName;
    case LanguageManager::kChinese:
      return kChineseName;
    case LanguageManager::kChineseTraditional:
      return kChineseTraditionalName;
    default:
      return LanguageManager::GetSystemLanguageName();
  }
}

// Takes the translator out of the application, loads the file into it and puts it back when the
// load worked; a file that does not load leaves the source texts showing.
void Reload(QTranslator& translator, const QString& folder, const char* file) {
  QCoreApplication::removeTranslator(&translator);
  if (!translator.load(QString::fromLatin1(file), folder)) {
    CLOG(WARNING) << "cannot load " << file << " from " << folder.toStdString();
    return;
  }
  // A file without messages (Qt's own English) leaves nothing to install.
  if (!translator.isEmpty() && !QCoreApplication::installTranslator(&translator)) {
    CLOG(WARNING) << "cannot install " << file;
  }
}

}  // namespace

LanguageManager::LanguageManager() : LanguageManager(QString()) {}

LanguageManager::LanguageManager(QString translationFolder)
    : translationFolder_(std::move(translationFolder)),
      appTranslator_(std::make_unique<QTranslator>()),
      qtTranslator_(std::make_unique<QTranslator>()) {}

LanguageManager::~LanguageManager() = default;

void LanguageManager::Init() {
  std::wstring name = Singleton<ApplicationSetting>::Instance()->GetQtLang();
  if (name.empty()) {
    name = GetSystemLanguageName();
  }
  int type = kEnglish;
  if (name == kChineseName) {
    type = kChinese;
  } else if (name == kChineseTraditionalName) {
    type = kChineseTraditional;
  }
  CLOG(INFO) << "language " << CommonUtils::WideToUtf8(name);
  SetLanguage(type);
}

void LanguageManager::SetLanguage(int type) {
  std::lock_guard<std::mutex> lock(mutex_);
  const TranslationFiles files = FilesOf(type);
  languageType_ = type;
  Singleton<ApplicationSetting>::Instance()->SetQtLang(NameOf(type));
  const QString folder = TranslationFolder();
  Reload(*qtTranslator_, folder, files.qt);
  Reload(*appTranslator_, folder, files.program);
}

int LanguageManager::GetLanguageType() {
  std::lock_guard<std::mutex> lock(mutex_);
  return languageType_;
}

std::wstring LanguageManager::GetSystemLanguageName() {
  switch (platform::GetUserDefaultLangID()) {
    case 0x0404:
    case 0x0C04:
      return kChineseTraditionalName;
    case 0x0804:
      return kChineseName;
    default:
      return kEnglishName;
  }
}

QString LanguageManager::TranslationFolder() const {
  return translationFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : translationFolder_;
}
