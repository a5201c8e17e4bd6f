#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// The folders that Windows calls known folders, and the machine-wide root, on Linux.
// Every call reads the environment anew, so tests can point them elsewhere.
class KnownFolders {
 public:
  // $HOME, or the password database's home of the current user.
  static std::string Home();
  // APPDATA: $XDG_CONFIG_HOME, default ~/.config.
  static std::string RoamingAppData();
  // Documents: XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs, default ~/Documents.
  static std::string Documents();
  // The per-user temporary folder: $TMPDIR/corvane-<uid>, created 0700 and owned by the user.
  // Empty when it cannot be made safely (someone else owns it, or it is a link).
  static std::string UserTemp();
  // Session-local runtime folder: $XDG_RUNTIME_DIR, else "run" below UserTemp().
  static std::string Runtime();
  // The machine-wide root: $CORVANE_SYSTEM_ROOT, default /var/lib/tavix.
  static std::string SystemRoot();
  // The full path of the running executable.
  static std::string ExecutablePath();
  // The folder of the program's own libraries, which it loads by absolute path: "lib" inside the
  // executable's folder, where the package installs them beside each version's programs, else "lib"
  // beside that folder, where the build puts them (build/bin and build/lib).
  static std::string ProgramLibraries();
  // The program `name` of this installation, which it starts by absolute path: beside the
  // executable, where the package installs each version's programs, else in "bin" beside the
  // executable's folder, where the build puts them for its test programs (build/bin and build/tests).
  static std::string SiblingProgram(const std::string& name);

  // Creates `path` and its missing parents, each folder it makes with `mode` exactly, whatever the
  // caller's umask (which could leave a root program's folder writable by everyone, or take the
  // reading bits away). Existing folders keep their modes. True when it is a directory afterwards.
  static bool EnsureDirectory(const std::string& path, mode_t mode = 0755);
  // Creates `path` (parents 0755) as a 0700 folder and checks that it is a real folder owned by
  // this user; an existing one of ours gets mode 0700.
  static bool EnsurePrivateDirectory(const std::string& path);
};

}  // namespace platform
