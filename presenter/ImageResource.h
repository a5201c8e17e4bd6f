#pragma once

#include <QImage>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "presenter/CImageProxy.h"

// The cache of the pictures that native windows draw: the laser pen's three cursor pictures, the
// six praise animations and their small copies, the picture-show window's pictures and the
// picture shown when one is missing. Everything is read once, at construction, and pictures with
// an alpha channel are kept premultiplied (what per-pixel-alpha windows take). Returned pointers
// stay valid for the cache's life; the program's cache (Singleton<ImageResource>) lives until the
// program ends. Any thread.
class ImageResource {
 public:
  // Sequence types: 0 red, 1 blue, 2 purple (program folder), 3 gold, 4 silver, 5 bronze medal.
  static constexpr int kSequenceCount = 6;

  // The program's folder and its "resources/images/".
  ImageResource();
  ImageResource(const std::string& programFolder, const std::string& imagesFolder);

  // Frame `index` of sequence `type`; frame 0 of type 0 for an unknown type; null when the
  // sequence has no such frame.
  CImageProxy* GetImage(int type, int index) const;
  // The number of frames of sequence `type`; 0 for any other type (-1 is "no animation").
  int GetImageCount(int type) const;
  // As GetImage, from the small copies (made on first use, at 0.7 times the size for types 0-2).
  CImageProxy* GetSmallImage(int type, int index);
  // Cursor picture 1 "point", 2 "arrow" or 3 "line"; another pen type gets "point".
  const QImage& GetCursorImage(int penType) const;
  CImageProxy* GetMissingImage() { return &missing_; }
  // Picture-show picture 1 to 4; another number gets picture 1.
  CImageProxy* GetPictureShowImage(int number);
  const QImage& GetPictureShowCloseImage() const { return pictureShowClose_; }
  const QImage& GetPictureShowMinImage() const { return pictureShowMin_; }
  const QImage& GetPictureShowBackImage() const { return pictureShowBack_; }

  // Replaces every colour byte c of a picture with alpha by c * alpha / 255; others are left alone.
  static void Premultiply(QImage& image);

 private:
  using Sequence = std::vector<std::shared_ptr<CImageProxy>>;

  static bool Load(const std::string& path, QImage& image, bool premultiply);
  static Sequence LoadSequence(const std::string& folder, const std::string& pattern);
  static CImageProxy* Frame(const std::array<Sequence, kSequenceCount>& sequences, int type, int index);
  void LoadSmallSequences();

  const std::string programFolder_;
  const std::string imagesFolder_;
  std::mutex smallLock_;
  std::atomic<bool> smallLoaded_{false};
  std::array<CImageProxy, 4> pictureShow_;
  std::array<Sequence, kSequenceCount> sequences_;
  std::array<Sequence, kSequenceCount> smallSequences_;
  CImageProxy missing_;
  std::array<QImage, 3> cursors_;
  QImage pictureShowClose_;
  QImage pictureShowMin_;
  QImage pictureShowBack_;
};
