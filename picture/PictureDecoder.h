#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QObject;

// Decodes the pictures the GUI thread shows, off the GUI thread: kDecodingThreads threads of its
// own take the requests in turn and hand each photo back to the GUI thread, so that a picture whose
// decoding runs up to its bounds holds up no other. A thread that may wait (the phone's picture
// commands) decodes with Decode itself. Any thread.
class PictureDecoder {
 public:
  static constexpr int kDecodingThreads = 2;

  // Ready to paint: decoded through PictureReader, in a paintable format and turned upright by the
  // file's EXIF orientation; null when the file cannot be decoded or is refused.
  using Photo = std::shared_ptr<const QImage>;

  // The photo at `path`, decoded on the calling thread.
  static Photo Decode(const std::wstring& path);
  // Decodes on a decoding thread; `done` gets the photo on the GUI thread unless `receiver` is
  // gone by then. Called on the GUI thread.
  static void DecodeLater(QObject* receiver, const std::wstring& path, std::function<void(Photo)> done);
  // Runs `work` on a decoding thread, then `done` on the GUI thread unless `receiver` is gone (or
  // null). Called on the GUI thread.
  static void RunLater(QObject* receiver, std::function<void()> work, std::function<void()> done);
  // At the program's end: the decoding helpers that run are killed, the work not begun is dropped
  // and the decoding threads are joined; later decodes give nothing. Any thread but a decoding one.
  static void Stop();
};
