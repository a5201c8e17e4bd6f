#pragma once

#include <string>

// The machine's settings ("corvane/config.ini") that an earlier version kept beside its programs,
// in its own version folder, where the next version no longer saw them: carried over once into the
// file every version reads, after which the old file goes, with the folders it leaves empty (a
// version folder whose programs the package manager already took). Stateless; main thread.
class MachineSettings {
 public:
  // `settings`: the running version's own "corvane/config.ini"; in an installation a link to
  // /etc/corvane/config.ini, and the file it names is the one written. Older folders first, so
  // that a newer version's value wins; an old file that cannot be carried over stays.
  static void CarryOver(const std::string& installRoot, const std::string& ownFolderName,
                        const std::string& settings);
};
