#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Windows' user default language id (a LANGID such as 0x0C07 for German in Austria), taken from
// the POSIX locale of the messages category: LC_ALL, then LC_MESSAGES, then LANG. A locale that
// names no language we know, "C" and "POSIX" give 0x0409 (English, United States).
uint16_t GetUserDefaultLangID();

// The LANGID of one POSIX locale name ("de_AT.UTF-8", "pt_BR", "zh_TW@euro", "de"); 0x0409 when
// the name is not known. A bare language takes the country Windows treats as its default.
uint16_t LangIdFromLocaleName(const std::string& localeName);

}  // namespace platform
