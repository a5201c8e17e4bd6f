#pragma once

#include <string>

// Unpacks a delta archive. Every entry must stay inside the work folder: a name that is absolute,
// holds "..", a backslash or an empty element, and a link entry, are refused, and so is the whole
// archive with them. Any thread; none throws.
class DeltaArchive {
 public:
  // Unpacks `workFolder` + ".zip" into `workFolder`, made anew. Reports "VU_Package_Unzip_Success"
  // once the archive opened, "VU_Package_Unzip_Failure" when it did not. False when the archive
  // cannot be opened or any entry is refused or cannot be read or written whole.
  static bool UnZip(const std::string& workFolder);
};
