#pragma once

#include <string>

// What the names of photos and recordings share: the time stamp and the folder they go to.
class CaptureNames {
 public:
  // Local time as 2026-03-07-09050245: milliseconds take two digits below 100, four from 100 on.
  static std::string TimeStamp();
  // True when `folder` names an existing folder; a trailing "/" is ignored.
  static bool FolderExists(const std::string& folder);
  // Creates the folder and its missing parents; true when it exists afterwards.
  static bool MakeFolder(const std::string& folder);
};
