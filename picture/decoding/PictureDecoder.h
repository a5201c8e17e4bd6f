#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QObject;

// Decodes the pictures the program shows off the threads that show them or answer the phone:
// kDecodingThreads threads of its own take the requests in turn, one for each helper the decoding
// pool runs at once, so that a picture whose decoding runs up to its bounds holds up no other while
// a helper is free. The GUI thread's requests hand each photo back to it; the phone's picture
// commands take theirs on their own lane (PendingPictures). Any thread.
class PictureDecoder {
 public:
  static constexpr int kDecodingThreads = 3;

  // Ready to paint: decoded through PictureReader, in a paintable format and turned upright by the
  // file's EXIF orientation; null when the file cannot be decoded or is refused.
  using Photo = std::shared_ptr<const QImage>;

  // The photo at `path`, decoded on the calling thread; null once `giveUp` (-1: never) is readable.
  static Photo Decode(const std::wstring& path, int giveUp = -1);
  // Decodes on a decoding thread; `done` gets the photo on the GUI thread unless `receiver` is
  // gone by then. Called on the GUI thread.
  static void DecodeLater(QObject* receiver, const std::wstring& path, std::function<void(Photo)> done);
  // Runs `work` on a decoding thread, then `done` on the GUI thread unless `receiver` is gone (or
  // null). Called on the GUI thread.
  static void RunLater(QObject* receiver, std::function<void()> work, std::function<void()> done);
  // Runs `work` on a decoding thread, unless the decoding has stopped. Any thread.
  static void Run(std::function<void()> work);
  // At the program's end: the decoding helpers that run are killed, the work not begun is dropped
  // and the decoding threads are joined; later decodes give nothing. Any thread but a decoding one.
  static void Stop();
};
