#pragma once

#include <string>

// INI access with the rules of the Windows profile functions (case-insensitive section and key
// names, every other line kept, atomic replacement under a lock). A relative file name is taken
// beside the executable. Any thread may call these.

// False when the file does not exist or the key is missing; `value` is then left as it was.
// Values longer than 5119 characters are cut there, as the profile functions' buffer does.
bool ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                   std::wstring& value);
// False when the file does not exist, the key is missing or empty, or its number is -1. The
// number is read as the profile functions read it: an optional sign and the leading digits
// (none gives 0).
bool ReadIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key, int& value);
// Creates the file's missing folders; a new file is readable by its owner only.
bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);
// As WriteIniString, for a password: the file ends readable by its owner only, an existing one too.
bool WriteIniSecret(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);
bool WriteIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key, int value);
