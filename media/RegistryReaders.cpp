#include "media/RegistryReaders.h"

#include "core/utils/CommonUtils.h"

using CommonUtils::WideToUtf8;
using platform::RegistryRoot;
using platform::RegistryStore;

std::vector<std::wstring> EnumRegistrySubKeys(RegistryRoot, const std::wstring& subKey) {
  std::vector<std::wstring> names;
  for (const std::string& name : RegistryStore::ListSubKeys(RegistryRoot::LocalMachine, WideToUtf8(subKey))) {
    names.push_back(CommonUtils::Utf8ToWide(name));
  }
  return names;
}

bool ReadRegistryDword(RegistryRoot, const std::wstring& subKey, const std::wstring& valueName, uint32_t& value) {
  return RegistryStore::ReadDword(RegistryRoot::LocalMachine, WideToUtf8(subKey), WideToUtf8(valueName), value);
}

bool ReadRegistryString(RegistryRoot, const std::wstring& subKey, const std::wstring& valueName,
                        std::wstring& value) {
  std::string text;
  if (!RegistryStore::ReadString(RegistryRoot::LocalMachine, WideToUtf8(subKey), WideToUtf8(valueName), text)) {
    return false;
  }
  value = CommonUtils::Utf8ToWide(text.substr(0, text.find('\0')));
  return true;
}
