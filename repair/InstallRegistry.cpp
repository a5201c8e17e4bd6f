#include "repair/InstallRegistry.h"

#include "platform/log/Log.h"
#include "platform/registry/RegistryStore.h"

namespace {

constexpr char kProductKey[] = "SOFTWARE\\tavix\\Corvane";
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool Write(const std::string& key, const std::string& name, const std::string& value) {
  const bool written = platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, key, name, value);
  CLOG(INFO) << key << " " << name << "=" << value << (written ? "" : " not written");
  return written;
}

}  // namespace

bool InstallRegistry::DeleteRootPathValue() {
  return platform::RegistryStore::DeleteValue(platform::RegistryRoot::LocalMachine, kProductKey, "RootPath");
}

bool InstallRegistry::WritePathValue(const std::string& installRoot) {
  return !installRoot.empty() && Write(kProductKey, "path", installRoot);
}

bool InstallRegistry::WriteVersionValue(const std::string& version) { return Write(kProductKey, "version", version); }

bool InstallRegistry::WriteDisplayVersion(const std::string& version) {
  return Write(std::string(kUninstallKey) + "\\" + kProductCode, "DisplayVersion", version);
}
