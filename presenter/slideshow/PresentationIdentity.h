#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// The identity ("fuid") the phone gets for a presentation: the MD5 of its path followed by a
// Windows file time, as 32 lower-case hex digits. A saved presentation is stamped with its file's
// last write, so its identity changes when the file is written again; an unsaved one keeps the
// identity it got when first seen, for the life of the process. Any thread.
class PresentationIdentity {
 public:
  // `path` is the presentation's full path (UTF-8), empty for one never saved to a file.
  std::string Identify(bool saved, const std::string& path);

  // MD5 of the path followed by the stamp's high and low 32-bit halves, each as signed decimal.
  static std::string Digest(const std::string& path, uint64_t fileTime);
  // The file's last write as a Windows file time (100 ns units since 1601); false when the file
  // cannot be read.
  static bool LastWriteTime(const std::string& path, uint64_t& fileTime);
  static uint64_t Now();

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> identities_;  // by path
};
