#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

#include "picture/decoder/PictureFit.h"
#include "picture/scan/PictureScan.h"

// One decode in the helper program CorvaneDecoder, which the program starts for every picture from
// outside: it reads the file from descriptor kInput, refuses what PictureScan refuses and a stored
// size PictureFit does not decode, decodes within the address-space budget it sets itself once the
// format's decoder is loaded, and leaves the pixels, paintable and at the kind's size, in the
// shared memory of descriptor kPixels. What it answers is a DecoderReply. The helper's one thread.
class DecoderJob {
 public:
  static constexpr int kInput = 0;
  static constexpr int kReply = 1;
  static constexpr int kPixels = 3;

  DecoderJob(PictureFit::Kind kind, int64_t memoryBytes, QString suffix);

  // Reads the file and chooses its decoder: empty, else the reply that refuses it.
  std::string Prepare();
  // Whether that decoder draws text (an SVG's), with the fonts a QGuiApplication gives.
  bool DrawsText() const;
  // Decodes with it: the reply.
  std::string Decode();

 private:
  // The file, unless it is not a file of at most PictureFit::kMaxFileBytes or cannot be read.
  static bool ReadInput(QByteArray& bytes);
  // Sets the address-space limit to what the helper maps now plus the budget.
  void LimitMemory() const;
  // `image` at `size`, in a format QPainter draws fast and onto.
  static QImage Paintable(QImage image, const QSize& size);
  // Copies `image` into the shared memory; empty, else why not.
  static std::string Store(const QImage& image);

  PictureFit::Kind kind_;
  int64_t memoryBytes_;
  QString suffix_;
  PictureScan scan_;
};
