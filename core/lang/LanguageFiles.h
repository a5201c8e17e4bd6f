#pragma once

#include <cstdint>
#include <map>
#include <string>

// The English file: the language of every id without a file of its own, and the texts a file of
// another language lacks.
constexpr wchar_t kEnglishLanguageFile[] = L"lang_EN";

// The language INI file name (without ".ini") for a Windows language id: "lang_DE" for 0x0C07,
// "lang_EN" for every id without a file of its own.
std::wstring LanguageFileNameForLangId(uint16_t langId);

// The "lang*.ini" files of `folder` (which ends with a separator), matched without regard to letter
// case as the Windows file search does: file name without ".ini" -> full path. Keys compare with
// their letter case; of two files with the same key the first in name order is kept. A folder that
// cannot be listed is logged and gives what was read.
std::map<std::wstring, std::wstring> ScanLanguageFiles(const std::wstring& folder);
