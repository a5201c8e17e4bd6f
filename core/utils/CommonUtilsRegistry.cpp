#include "core/utils/CommonUtils.h"

namespace CommonUtils {
namespace {

// The installation key. There is one registry view here, so no 32-bit redirection applies.
constexpr char kInstallKey[] = "SOFTWARE\\tavix\\Corvane";

}  // namespace

bool RegReadString(platform::RegistryRoot root, const std::string& subKey, const std::string& valueName,
                   std::string& out) {
  std::string value;
  if (!platform::RegistryStore::ReadString(root, subKey, valueName, value)) {
    return false;
  }
  out = value.substr(0, value.find('\0'));
  return true;
}

std::string ReadInstallRegistryValue(const std::string& valueName) {
  std::string value;
  RegReadString(platform::RegistryRoot::LocalMachine, kInstallKey, valueName, value);
  return value;
}

}  // namespace CommonUtils
