#pragma once

#include <string>

// A shared library loaded by absolute path, by default from the program's libraries' folder, and
// unloaded with this object. A library path that is not absolute is refused. Lookups may come from
// any thread.
class ProgramLibrary {
 public:
  // <the program's libraries' folder (platform::KnownFolders::ProgramLibraries())>/<fileName>.
  static std::string PathOf(const std::string& fileName);

  // `keepCode` leaves the library's code and state mapped after this object lets go of it.
  explicit ProgramLibrary(const std::string& absolutePath, bool keepCode = false);
  ~ProgramLibrary();
  ProgramLibrary(const ProgramLibrary&) = delete;
  ProgramLibrary& operator=(const ProgramLibrary&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }

  // The entry point's address in `entry`; false, logged, when the library lacks it.
  template <typename Fn>
  bool Bind(const char* name, Fn* entry) const {
    *entry = reinterpret_cast<Fn>(Find(name));
    return *entry != nullptr;
  }

 private:
  void* Find(const char* name) const;

  const std::string path_;
  void* module_ = nullptr;
};
