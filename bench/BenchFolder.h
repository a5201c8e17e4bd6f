#pragma once

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/paths/KnownFolders.h"

// A folder of the benchmark run's own, made by mkdtemp below the temporary folder: two runs side by
// side never share a name there, not even in PID namespaces of their own, where each run is
// process 1 and a name made of its process id is the same. The temporary folder is $TMPDIR made
// absolute (a relative one is taken from the working folder), else /tmp, as the run began with it.
// The folder goes with the object, with what it holds.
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

  // Points $TMPDIR, for this process and what it starts, at a new folder of the run's own below the
  // temporary folder, which goes when the process ends: what the benchmarks and the program keep
  // there under fixed names (the program's own temporary folder among them) is then this run's
  // alone, and the folder is absolute, as the office needs it for a URL (it took a relative one
  // for a URL that was none, and never opened its deck). When no folder can be made, $TMPDIR is
  // only made absolute. Called again, it keeps the same folder.
  static void UsePrivateTemporaryFolder() {
    static const BenchFolder folder("corvane-bench-tmp");
    const std::filesystem::path path = folder.Path().empty() ? TemporaryFolder() : folder.Path();
    ::setenv("TMPDIR", path.c_str(), 1);
  }

  // The program's own temporary folder, below the run's private one, for files of fixed names;
  // empty, said on standard error, when there is none.
  static std::string PrivateProgramFolder() {
    UsePrivateTemporaryFolder();
    const std::string folder = platform::KnownFolders::UserTemp();
    if (folder.empty()) {
      std::cerr << "no private temporary folder\n";
    }
    return folder;
  }

  // The temporary folder the run began with, taken once: $TMPDIR as an absolute path, /tmp when it
  // is unset or names no folder. The run's own folders are made there, its private one among them.
  static const std::filesystem::path& TemporaryFolder() {
    static const std::filesystem::path folder = [] {
      std::error_code error;
      const std::filesystem::path found = std::filesystem::temp_directory_path(error);
      if (error) return std::filesystem::path("/tmp");
      const std::filesystem::path absolute = std::filesystem::absolute(found, error);
      return error ? std::filesystem::path("/tmp") : absolute.lexically_normal();
    }();
    return folder;
  }

 private:
  std::filesystem::path path_;
};
