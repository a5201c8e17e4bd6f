#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/RegistryStore.h"

// Readers of the installation's registry keys. The root argument is kept for the callers' sake:
// every key is read below HKEY_LOCAL_MACHINE. A key or value that is missing or of another type
// reads as nothing and leaves the destination alone. Any thread.

// The names of the key's direct sub-keys; empty when the key is missing.
std::vector<std::wstring> EnumRegistrySubKeys(platform::RegistryRoot root, const std::wstring& subKey);
// True when the value exists and is a DWORD.
bool ReadRegistryDword(platform::RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName,
                       uint32_t& value);
// True when the value exists and is a string; the destination gets it up to its first zero.
bool ReadRegistryString(platform::RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName,
                        std::wstring& value);
