#pragma once

#include <string>

// The cloud's answer for one application (VeskUpdate::GetUpdateInfoFromUrl).
struct UpdateInfo {
  bool hasUpdate = false;
  bool delta = false;
  bool isForceInstall = false;
  std::string name;
  std::string originVersionCode;
  std::string targetVersionCode;
  std::string downloadUrl;
  std::string fileMd5;
};
