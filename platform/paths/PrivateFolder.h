#pragma once

#include <filesystem>

namespace platform {

// Folders that hold one user's data (received photos and files, recordings): other local users
// must not list or read them.
class PrivateFolder {
 public:
  // Creates `folder` with every missing level above it, each new one 0700; folders that exist
  // keep their mode. True when `folder` is a folder afterwards.
  static bool Create(const std::filesystem::path& folder);
};

}  // namespace platform
