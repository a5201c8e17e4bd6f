#pragma once

#include <optional>
#include <string>

// The service's INI reader: a relative `file` is taken beside the executable. Empty when the file
// does not exist or holds no such key; a key with an empty value is found with an empty text.
// Any thread may call it.
std::optional<std::wstring> ReadIniValue(const std::wstring& file, const std::wstring& section,
                                         const std::wstring& key);
