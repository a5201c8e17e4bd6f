#pragma once

#include <cstdint>
#include <string>

// File steps of preparing a delta update inside the new version folder. Any thread; none throws.
class DeltaFiles {
 public:
  // Copies the folder `source` into `destination` (made when missing, its parent must exist)
  // recursively; a file there already is replaced. The service copies as root, so each copy keeps
  // its original's owner and permission bits less the set-id and sticky bits (`destination` too,
  // when made here), and links, special files and folders another user could change (on either
  // side) are refused: false at the first such entry or error, logged. Nothing is followed through
  // a link. Nothing is copied when the copy would leave less than a twentieth of the destination's
  // file system free (RoomFor), and a source that grows past what was counted ends the copy; a
  // file whose copy failed is removed.
  static bool CopyFileToDir(const std::string& source, const std::string& destination);
  // Removes what "diff.json" of `versionFolder` names with operation "delete": each locPath
  // ("\bin\old.dll") below `versionFolder`, a folder only when empty. An entry that would reach
  // outside `versionFolder` is skipped with a log line; a missing or unreadable file does nothing.
  static void DeleteFileFromJson(const std::string& versionFolder);

 private:
  // True when a copy of the open folder `sourceFd` fits below `destinationParent` leaving a
  // twentieth of its file system free; `needed` is what the copy may write.
  static bool RoomFor(int sourceFd, const std::string& source, const std::string& destinationParent,
                      uint64_t& needed);
};
