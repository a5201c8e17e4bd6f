#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

// The canvas as it was before a stroke was drawn on it, where the stroke lies: whole tiles, each
// copied the first time the stroke reaches it; once the stroke is drawn, only the pixels it
// changed, run-length coded (ink is mostly long runs of one value). Putting them back takes the
// stroke away again in what the stroke itself costs, however many strokes lie under it, provided
// nothing else was drawn there in the meantime. GUI thread.
class InkPatch {
 public:
  static constexpr int kTile = 32;

  // Keeps the tiles of `canvas` that `area` (device pixels) meets and that it holds not yet.
  // `canvas` must keep its size for as long as the patch is used.
  void Take(const QImage& canvas, const QRect& area);
  // The stroke is drawn on `canvas`: keeps only the pixels it changed. Nothing is taken after.
  void Seal(const QImage& canvas);
  // Writes every kept pixel back onto `canvas`: of a sealed patch those the stroke changed, of one
  // not sealed yet every pixel of the tiles taken. Returns the area written.
  QRect Restore(QImage& canvas) const;
  // The pixels a Restore goes over.
  std::size_t Pixels() const { return tiles_.size() * kTile * kTile; }
  // What the patch holds in memory.
  std::size_t Bytes() const;

 private:
  struct Tile {
    QRect area;
    // Where its pixels start in copies_ until sealed, its runs in runs_ after.
    std::size_t first;
  };

  int tilesAcross_ = 0;
  bool sealed_ = false;
  // Which tiles of the canvas are kept, by tile index, and their pixels as taken; emptied once
  // sealed.
  std::vector<bool> kept_;
  std::vector<uint32_t> copies_;
  std::vector<Tile> tiles_;
  // A run's first word is its length, with the top bit set for pixels that are not kept; a kept
  // run's second word is its value. Runs go on from one row of a tile to the next.
  std::vector<uint32_t> runs_;
};
