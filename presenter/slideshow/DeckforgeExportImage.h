#pragma once

#include <QImage>

#include <string>

// A slide image that Deckforge exported ("<slide>.jpg" in its export folder), read with care: the
// folder is the program's answer, so it must be an absolute, existing folder, the file must stay
// inside it, is opened without following a final symbolic link, may be at most 64 MiB and must
// decode to at most 16384 pixels a side. Any thread.
class DeckforgeExportImage {
 public:
  static constexpr long long kMaxFileBytes = 64LL * 1024 * 1024;
  static constexpr int kMaxSide = 16384;

  // The folder as a checked path; false when it may not be used.
  static bool CheckFolder(const std::string& folder);
  // The exported file's path for `slide` inside `folder`; false when it would leave the folder.
  static bool SourcePath(const std::string& folder, int slide, std::string& path);
  static bool Exists(const std::string& path);
  // The image, decoded within the limits; a null image when it cannot be read.
  static QImage Load(const std::string& path);
};
