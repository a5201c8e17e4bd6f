#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

class PictureScan;

// An SVG document, read as XML before the SVG renderer parses it. The renderer draws at the size
// asked of it, so the cost lies in the document: it is refused above kMaxDocumentBytes, with more
// than kMaxElements elements, when its <use> references would have more than kMaxDrawnElements
// elements drawn (references nest, so a small document can ask for billions) or form a loop, when
// it declares entities, and when it has an <image> or an xml-stylesheet instruction: the renderer
// would read any file on the PC (/dev/zero without end), or decode a picture of its own, past
// every bound here.
class SvgScan {
 public:
  static constexpr int64_t kMaxDocumentBytes = int64_t{16} << 20;
  static constexpr int64_t kMaxElements = 200'000;
  static constexpr int64_t kMaxDrawnElements = 1'000'000;

  static void Scan(const QByteArray& document, PictureScan& scan);

 private:
  // The document's elements: the first child and the next sibling of each, and the element a
  // <use> draws (-1 for none).
  struct Tree {
    std::vector<int> firstChild;
    std::vector<int> nextSibling;
    std::vector<int> drawn;
  };

  static bool Parse(const QByteArray& document, Tree& tree, PictureScan& scan);
  // The elements drawn for the root, at most kMaxDrawnElements plus one; -1 for a loop.
  static int64_t DrawnElements(const Tree& tree);
};
