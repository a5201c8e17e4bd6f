#pragma once

#include <string>
#include <vector>

// Finds the newest installed copy of a program below the installation root, the folder above the
// version folder that holds the launcher. Stateless; any thread.
class NewestInstalledFile {
 public:
  // The launcher's own path without its last two components.
  static std::string GetSearchRoot();
  // Every regular file named exactly `name` below `root`, in the order of a walk that follows no
  // link, that only root or our user can change, up the whole way from "/": the newest becomes a
  // task at the highest run level, so a file that another user could plant or swap does not count.
  static std::vector<std::string> FindFilesNamed(const std::string& root, const std::string& name);
  // The one with the highest product version (the first of equal ones); empty when there is none.
  static std::string FindNewestInstalledFile(const std::string& name);
  static std::string NewestMainProgramPath();
  static std::string NewestServiceProgramPath();
};
