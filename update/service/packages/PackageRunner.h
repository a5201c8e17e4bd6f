#pragma once

#include <string>

// Runs what a package brings: its ".bat" scripts and its installer. Nothing runs unless the file
// and every folder above it can be changed only by root or the service's user
// (platform::OwnerOnlyPath), so another local user cannot put a program in its place. Blocks the
// calling thread while a script runs; any thread.
class PackageRunner {
 public:
  // A script that has not ended by then is killed with everything it started.
  static constexpr long kScriptLimitMs = 10 * 60 * 1000;

  // Runs the script at `path` as "/bin/sh <path>" in its own folder and process group, and waits
  // for it up to `limitMs`. True when it ended with status 0.
  static bool RunBatFile(const std::string& path, long limitMs = kScriptLimitMs);
  // Starts the installer at `path` with the argument "/S" and reaps it on a thread of its own; not
  // awaited. True when it started. A Debian package (.deb) is installed through the package
  // manager instead, on a thread of its own: its output and its result go to the log, and once an
  // installation has replaced this very program (the product's own package), the service has
  // systemd start it anew, from the new file.
  static bool DoExecSilent(const std::string& path);

  // What the package's scripts see in their environment while the update service installs: an
  // upgrade it runs must not restart it under its own installation.
  static constexpr char kSelfUpdateVariable[] = "CORVANE_SELF_UPDATE=1";
};
