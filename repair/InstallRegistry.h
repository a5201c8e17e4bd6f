#pragma once

#include <string>

// The installation's registry values: the product key "SOFTWARE\tavix\Corvane" (the one view the
// store has, where CommonUtils::ReadInstallRegistryValue reads them) and the installer's uninstall
// entry. Stateless; main thread.
class InstallRegistry {
 public:
  // The installer's product code, the uninstall entry's key name. The installer registers the
  // product under this code; the two must stay the same.
  static constexpr char kProductCode[] = "{6F2B8C41-3D7A-4E95-B0C2-9A1E5D7F3B68}";

  static bool DeleteRootPathValue();
  // Skipped (false) for an empty path.
  static bool WritePathValue(const std::string& installRoot);
  static bool WriteVersionValue(const std::string& version);
  static bool WriteDisplayVersion(const std::string& version);
};
