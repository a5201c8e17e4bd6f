#pragma once

#include <string>
#include <vector>

// The folder of analytics envelopes that could not be delivered: "CirrovaCatche" in the user's
// private temporary folder, one file per envelope. Called under the analytics library's lock.
class AnalyticsCache {
 public:
  // At most this many envelope files are kept; the oldest go first.
  static constexpr size_t kMaxFiles = 1000;
  // A cached file larger than this is not read.
  static constexpr size_t kMaxFileSize = 1 << 20;

  // Empty when there is no private temporary folder.
  static std::string Folder();
  // Writes `text` to a new file "<baseName>.cirrova" (or "<baseName>-<n>.cirrova" when that name
  // is taken), then trims the folder to kMaxFiles envelopes. False when nothing was written.
  static bool Save(const std::string& baseName, const std::string& text);
  // The regular files of the folder (links are skipped); empty when the folder is missing.
  static std::vector<std::string> List();
  // False when the file cannot be read, is not a regular file or is larger than kMaxFileSize.
  static bool Read(const std::string& path, std::string& text);
  static void Remove(const std::string& path);

 private:
  static void Trim(const std::string& folder);
};
