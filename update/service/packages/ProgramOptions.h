#pragma once

#include <string>

// Clears packages out of an application's download folder. Any thread; none throws.
class ProgramOptions {
 public:
  // Removes the download folder of `appKey` with all it holds. False for a refused key, a missing
  // folder or an error.
  static bool RemoveDownLoadPackage(const std::string& appKey);
  // Removes every file of the download folder of `appKey` whose name does not contain `kept`;
  // folders and the files of downloads in progress stay. False when either is empty or the folder
  // cannot be listed.
  static bool RemoveOlderPackage(const std::string& appKey, const std::string& kept);
};
