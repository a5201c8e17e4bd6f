#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QObject;

// Decodes the pictures the GUI thread shows, off the GUI thread: a thread of its own takes the
// requests in turn and hands each photo back to the GUI thread. A thread that may wait (the phone's
// picture commands) decodes with Decode itself. Any thread.
class PictureDecoder {
 public:
  // Ready to paint: decoded through PictureReader, in a paintable format and turned upright by the
  // file's EXIF orientation; null when the file cannot be decoded or is refused.
  using Photo = std::shared_ptr<const QImage>;

  // The photo at `path`, decoded on the calling thread.
  static Photo Decode(const std::wstring& path);
  // Decodes on the decoding thread; `done` gets the photo on the GUI thread unless `receiver` is
  // gone by then. Called on the GUI thread.
  static void DecodeLater(QObject* receiver, const std::wstring& path, std::function<void(Photo)> done);
  // Runs `work` on the decoding thread, then `done` on the GUI thread unless `receiver` is gone (or
  // null). Called on the GUI thread.
  static void RunLater(QObject* receiver, std::function<void()> work, std::function<void()> done);
};
