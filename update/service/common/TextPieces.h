#pragma once

#include <string>
#include <vector>

// Splits texts such as dotted versions and relative paths. Stateless; any thread.
class TextPieces {
 public:
  // The non-empty pieces of `text` between `separator`s, in order: a run of separators splits once.
  static std::vector<std::string> NonEmpty(const std::string& text, char separator);
};
