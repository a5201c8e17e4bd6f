#include "service/wifi/SoftApSetup.h"

#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"
#include "platform/softap/SoftApLibrary.h"

namespace {

// Only an absolute path names a program or folder; anything else keeps the default.
std::string AbsolutePath(const char* key, const std::string& fallback) {
  const std::string value = GlobalConfig::Read(key, fallback);
  if (value.empty() || value[0] != '/') {
    CLOG(WARNING) << key << " is not an absolute path; " << (fallback.empty() ? "none" : fallback) << " is used";
    return fallback;
  }
  return value;
}

}  // namespace

platform::SoftApSettings SoftApSetup::Read() {
  platform::SoftApSettings settings;
  const std::string backend = GlobalConfig::Read("SoftApBackend", "NetworkManager");
  settings.nmcliPath = AbsolutePath("SoftApNmcli", settings.nmcliPath);
  settings.nftPath = AbsolutePath("SoftApNft", settings.nftPath);
  if (backend == "Simulation") {
    settings.simulationFolder = AbsolutePath("SoftApSimulation", "");
    if (!settings.simulationFolder.empty()) {
      settings.backend = platform::SoftApSettings::Backend::kSimulation;
    }
  } else if (backend != "NetworkManager") {
    CLOG(WARNING) << "unknown SoftApBackend " << backend << "; NetworkManager is used";
  }
  return settings;
}

void SoftApSetup::Apply() { platform::SoftApLibrary::Configure(Read()); }
