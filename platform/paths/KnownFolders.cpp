#include "platform/paths/KnownFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// A value from user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string UserDirFromFile(const std::string& key) {
  std::ifstream in(KnownFolders::RoamingAppData() + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = key + "=\"";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') {
      continue;
    }
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      value = KnownFolders::Home() + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') {
      return value;
    }
  }
  return std::string();
}

}  // namespace

std::string KnownFolders::Home() {
  std::string home = Env("HOME");
  if (!home.empty()) {
    return home;
  }
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr) {
    return result->pw_dir;
  }
  return "/";
}

std::string KnownFolders::RoamingAppData() {
  std::string config = Env("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') {
    return config;
  }
  return Home() + "/.config";
}

std::string KnownFolders::Documents() {
  std::string documents = Env("XDG_DOCUMENTS_DIR");
  if (!documents.empty() && documents[0] == '/') {
    return documents;
  }
  documents = UserDirFromFile("XDG_DOCUMENTS_DIR");
  return documents.empty() ? Home() + "/Documents" : documents;
}

std::string KnownFolders::UserTemp() {
  std::string base = Env("TMPDIR");
  if (base.empty() || base[0] != '/') {
    base = "/tmp";
  }
  const std::string path = base + "/corvane-" + std::to_string(::getuid());
  return EnsurePrivateDirectory(path) ? path : std::string();
}

std::string KnownFolders::Runtime() {
  std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/') {
    return runtime;
  }
  const std::string temp = UserTemp();
  if (temp.empty()) {
    return std::string();
  }
  const std::string path = temp + "/run";
  return EnsurePrivateDirectory(path) ? path : std::string();
}

std::string KnownFolders::SystemRoot() {
  std::string root = Env("CORVANE_SYSTEM_ROOT");
  if (!root.empty() && root[0] == '/') {
    return root;
  }
  return "/var/lib/tavix";
}

std::string KnownFolders::ExecutablePath() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

std::string KnownFolders::ProgramLibraries() {
  const std::filesystem::path programFolder = std::filesystem::path(ExecutablePath()).parent_path();
  std::error_code ec;
  if (std::filesystem::is_directory(programFolder / "lib", ec)) {
    return (programFolder / "lib").string();
  }
  return (programFolder.parent_path() / "lib").string();
}

std::string KnownFolders::SiblingProgram(const std::string& name) {
  const std::filesystem::path programFolder = std::filesystem::path(ExecutablePath()).parent_path();
  std::error_code ec;
  if (std::filesystem::is_regular_file(programFolder / name, ec)) {
    return (programFolder / name).string();
  }
  return (programFolder.parent_path() / "bin" / name).string();
}

bool KnownFolders::EnsureDirectory(const std::string& path, mode_t mode) {
  if (path.empty()) {
    return false;
  }
  std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
  if (!folder.has_filename() && folder.has_parent_path()) {
    folder = folder.parent_path();  // a trailing separator
  }
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) {
    return true;
  }
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !EnsureDirectory(folder.parent_path().string(), mode)) {
    return false;
  }
  if (::mkdir(folder.c_str(), mode) == 0) {
    // The umask took bits away from what mkdir made; the folder is ours and new.
    if (::chmod(folder.c_str(), mode) != 0) {
      return false;
    }
  } else if (errno != EEXIST) {
    return false;
  }
  return std::filesystem::is_directory(folder, ec);
}

bool KnownFolders::EnsurePrivateDirectory(const std::string& path) {
  if (path.empty()) {
    return false;
  }
  const std::filesystem::path folder(path);
  if (folder.has_parent_path() && !EnsureDirectory(folder.parent_path().string())) {
    return false;
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return false;
  }
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    return false;
  }
  return true;
}

}  // namespace platform
