#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

// What of an SVG document the renderer is never to see: an <image> (it would read any file on the
// PC, /dev/zero without end, and show it on the screen), an xml-stylesheet instruction (it would
// read a file as its style sheet) and entity declarations. What drawing the rest costs is bounded
// by the decoding helper's limits. Free of state; any thread.
class SvgScan {
 public:
  static constexpr int64_t kMaxDocumentBytes = int64_t{16} << 20;

  // Why `document` is refused; empty when it may be rendered.
  static std::string Refusal(const QByteArray& document);
};
