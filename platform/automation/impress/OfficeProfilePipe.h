#pragma once

#include <string>
#include <vector>

namespace platform::automation {

// Where LibreOffice's office of one user profile answers a second start: its single-instance pipe,
// named "SingleOfficeIPC_" and the MD5 of the profile's URL (its UTF-16 code units in memory,
// each byte in hex without a leading zero), the URL as the office writes it (a file URL whose path
// is percent-encoded but for the characters a path segment may hold). Known by name, the office is
// told apart from one of another profile without its process being seen (one in another PID
// namespace shows none). Any thread.
class OfficeProfilePipe {
 public:
  // The office's argument that names the profile's URL.
  static constexpr char kProfileArg[] = "-env:UserInstallation=";

  // The profile's URL that a start with `officeArgs` uses: the one "-env:UserInstallation=" names,
  // else the default one below $XDG_CONFIG_HOME (else ~/.config); empty when that cannot be told.
  static std::string ProfileUrl(const std::vector<std::string>& officeArgs);
  // The single-instance pipe's name for a profile's URL; empty for an empty URL.
  static std::string SingleInstancePipe(const std::string& profileUrl);
};

}  // namespace platform::automation
