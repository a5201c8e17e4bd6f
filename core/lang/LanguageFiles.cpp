#include "core/lang/LanguageFiles.h"

#include <map>

std::wstring LanguageFileNameForLangId(uint16_t langId) {
  // Some languages have a file only for one country's id (German only for Austria, Spanish only
  // for Argentina, ...): the files were made for those markets.
  static const std::map<uint16_t, const wchar_t*> files = {
      {0x0402, L"lang_BG"}, {0x0404, L"lang_TW"}, {0x0C04, L"lang_TW"}, {0x0405, L"lang_CZ"},
      {0x0408, L"lang_EL"}, {0x040E, L"lang_HU"}, {0x0410, L"lang_IT"}, {0x0415, L"lang_PL"},
      {0x0416, L"lang_PT"}, {0x0418, L"lang_RO"}, {0x0419, L"lang_RUS"}, {0x041B, L"lang_SK"},
      {0x041F, L"lang_TR"}, {0x0422, L"lang_UA"}, {0x0424, L"lang_SI"}, {0x0425, L"lang_EE"},
      {0x0426, L"lang_LV"}, {0x0427, L"lang_LT"}, {0x043F, L"lang_KK"}, {0x0804, L"lang_CH"},
      {0x0C07, L"lang_DE"}, {0x101A, L"lang_HR"}, {0x1401, L"lang_AR"}, {0x2C0A, L"lang_ES"},
      {0x781A, L"lang_BS"},
  };
  const auto found = files.find(langId);
  return found != files.end() ? found->second : kEnglishLanguageFile;
}
