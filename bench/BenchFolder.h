#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of the benchmark run's own, made by mkdtemp below the temporary folder: two runs side by
// side never share a name there, not even in PID namespaces of their own, where each run is
// process 1 and a name made of its process id is the same. The temporary folder is $TMPDIR made
// absolute (a relative one is taken from the working folder), else /tmp. The folder goes with the
// object, with what it holds.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& prefix) : path_(Make(prefix)) {}
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& Path() const { return path_; }

  // A new folder `<temporary folder>/<prefix>-XXXXXX` that stays; empty when none could be made.
  static std::filesystem::path Make(const std::string& prefix) {
    std::string pattern = (TemporaryFolder() / (prefix + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
  }

  // Makes a relative $TMPDIR absolute, for this process and what it starts: the office took a
  // relative one for a URL that was none, and never opened its deck.
  static void MakeTemporaryFolderAbsolute() {
    if (std::getenv("TMPDIR") != nullptr) ::setenv("TMPDIR", TemporaryFolder().c_str(), 1);
  }

  // $TMPDIR as an absolute path; /tmp when it is unset or names no folder.
  static std::filesystem::path TemporaryFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return "/tmp";
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return error ? std::filesystem::path("/tmp") : absolute.lexically_normal();
  }

 private:
  std::filesystem::path path_;
};
