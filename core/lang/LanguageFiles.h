#pragma once

#include <cstdint>
#include <string>

// The English file: the language of every id without a file of its own, and the texts a file of
// another language lacks.
constexpr wchar_t kEnglishLanguageFile[] = L"lang_EN";

// The language INI file name (without ".ini") for a Windows language id: "lang_DE" for 0x0C07,
// "lang_EN" for every id without a file of its own.
std::wstring LanguageFileNameForLangId(uint16_t langId);
