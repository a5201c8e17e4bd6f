#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// INI files with the rules of the Windows profile functions: section and key names are matched
// without regard to case and with blanks around them trimmed, values are trimmed and lose one pair
// of enclosing quotes, the first of duplicate keys wins, and a write keeps every other line
// (comments, unknown keys, line endings) as it was.
//
// A write goes to a temporary file beside the target and is renamed over it, under the folder's
// writers' lock (FolderWriteLock, which no other account can hold), so readers never see half a file
// and concurrent writers (other programs of the product) do not lose each other's changes; a writer
// that cannot have the lock within its bound writes nothing and returns false. A new file gets `newFileMode`; a rewritten file
// keeps its mode.
class IniFile {
 public:
  // False when the file, the section or the key is missing.
  static bool ReadString(const std::string& path, const std::string& section, const std::string& key,
                         std::string& value);
  // Section names in file order.
  static std::vector<std::string> ReadSectionNames(const std::string& path);
  // Key names of a section in file order.
  static std::vector<std::string> ReadKeys(const std::string& path, const std::string& section);

  static bool WriteString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& value, mode_t newFileMode = 0600);
  struct Entry {
    std::string section, key, value;
  };
  // Several entries and removed sections in one change of the file, for a writer whose one record
  // spans many keys: one rewrite instead of one per key. Nothing is written when an entry cannot be
  // stored on one line.
  static bool WriteStrings(const std::string& path, const std::vector<Entry>& entries,
                           const std::vector<std::string>& removedSections, mode_t newFileMode = 0600);
  // For a password or key: as WriteString, and the file, new or old, ends readable by its owner
  // only (an existing file loses its group and other bits, even when the value is unchanged).
  static bool WriteSecretString(const std::string& path, const std::string& section, const std::string& key,
                                const std::string& value);
  // Removes a key; true also when there was nothing to remove.
  static bool DeleteKey(const std::string& path, const std::string& section, const std::string& key);
  // Removes a section with all its lines; true also when there was nothing to remove.
  static bool DeleteSection(const std::string& path, const std::string& section);

 private:
  static bool WriteEntry(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& value, mode_t newFileMode, mode_t allowedBits);
};

}  // namespace platform
