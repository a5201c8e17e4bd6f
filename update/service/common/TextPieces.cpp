#include "update/service/common/TextPieces.h"

#include <sstream>

std::vector<std::string> TextPieces::NonEmpty(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::istringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, separator)) {
    if (!piece.empty()) {
      pieces.push_back(piece);
    }
  }
  return pieces;
}
