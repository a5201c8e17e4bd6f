#pragma once

#include <optional>
#include <string>

// WPS Office's presentation library, loaded once from the absolute path the global configuration
// names ("WpsLibrary"). The file must be a regular file owned by root or by this user and
// writable by nobody else; otherwise WPS counts as absent. Its functions are looked up by name at
// each use, so a library that lacks one only loses that function. Any thread.
class WpsLibrary {
 public:
  // Loads the configured library; absent when none is configured or it fails the checks.
  WpsLibrary();
  // Loads `path` under the same checks.
  explicit WpsLibrary(const std::string& path);
  WpsLibrary(const WpsLibrary&) = delete;
  WpsLibrary& operator=(const WpsLibrary&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }

  // Each is empty when the library or the function is absent.
  std::optional<bool> CheckOpenStatus() const;
  std::optional<int> StartSlideShow() const;
  // The presentation's file name as UTF-8.
  std::optional<std::string> GetFileName() const;
  std::optional<int> StopSlideShow() const;
  bool PrevSlide() const;
  bool NextSlide() const;

  // Why `path` may not be loaded; empty when it may.
  static std::string Refusal(const std::string& path);

 private:
  void* Function(const char* name) const;

  void* module_ = nullptr;  // never closed: the processor keeps it for the life of the process
};
