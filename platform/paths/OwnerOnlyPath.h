#pragma once

#include <filesystem>

namespace platform {

// Whether a file or folder can be changed only by root or by the user we run as: the test made
// before running a program or script, or handing a folder to one, that must not be swapped by
// another local user. Stateless; any thread.
class OwnerOnlyPath {
 public:
  // `path` itself (not followed when it is a link) is a regular file, or a folder when
  // `wantDirectory`, owned by root or by us and writable by neither its group nor others.
  static bool WritableOnlyByOwner(const std::filesystem::path& path, bool wantDirectory);
  // `path` as above, and every folder from its parent up to "/" too; a folder that others may
  // write passes when it is sticky (as /tmp), since nobody else can then rename
  // or remove what lies in it. `path` is taken absolute and lexically normal.
  static bool OwnedUpToRoot(const std::filesystem::path& path, bool wantDirectory);
};

}  // namespace platform
