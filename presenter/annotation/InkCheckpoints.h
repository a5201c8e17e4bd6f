#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Copies of a canvas as it stood after a count of strokes, so that the canvas after any count can
// be made again from the nearest copy below it with only the strokes since drawn on it. A copy is
// a grid of kTile x kTile tiles: a tile that did not change since the copy before is shared with
// it, an empty one (all background) takes no memory, and the others are run-length coded where
// that is smaller. The copies stay within a memory budget: while they take more, the two
// neighbouring spans that together cost least to draw become one. What changed since the newest
// copy is told as it is drawn (Changed); the picture drawn on may be the engine's canvas or one it
// draws anew. GUI thread.
class InkCheckpoints {
 public:
  static constexpr int kTile = 64;

  // A copy: the strokes it shows, and the drawing work of those since the copy before it.
  struct Mark {
    std::size_t strokes = 0;
    uint64_t work = 0;
  };

  // Forgets every copy: the canvas is now `size` and blank, filled with `background`; the copies
  // may take `budgetBytes`.
  void Reset(const QSize& size, uint32_t background, std::size_t budgetBytes);
  // `area` of the picture drawn on changed since the newest copy.
  void Changed(const QRect& area);
  // The picture drawn on is now the copy after `strokes` (just made again from it).
  void From(std::size_t strokes);
  // Keeps `picture` as the copy after `mark.strokes` strokes, newer than every copy kept; returns
  // the pixels it went over.
  std::size_t Take(const QImage& picture, const Mark& mark);
  // The newest copy at or below `strokes`; strokes 0 is the blank canvas.
  Mark Nearest(std::size_t strokes) const;
  Mark Newest() const { return marks_.empty() ? Mark{} : marks_.back(); }
  // Forgets the copies of more than `strokes` strokes (what they show is no longer so). Copies above
  // the strokes drawn stay while those strokes may come back (a redo).
  void DropAbove(std::size_t strokes);

  std::size_t TileCount() const { return areas_.size(); }
  // Writes tiles `first` up to `last` of the copy after `strokes` strokes (one that Nearest gave)
  // onto `picture`; returns the pixels written.
  std::size_t Restore(QImage& picture, std::size_t strokes, std::size_t first, std::size_t last) const;

  std::size_t Copies() const { return marks_.size(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  // One tile's pixels: as they are, or as runs (length, value).
  struct Tile {
    std::vector<uint32_t> words;
    bool runs = false;
    bool operator==(const Tile& other) const { return runs == other.runs && words == other.words; }
  };
  using TileGrid = std::vector<std::shared_ptr<const Tile>>;

  // Null for a tile of background alone.
  std::shared_ptr<const Tile> Encode(const QImage& picture, const QRect& area) const;
  std::size_t Index(std::size_t strokes) const;
  // Marks the tiles that the copies from `first` on changed.
  void ChangedFrom(std::size_t first);
  // The memory of copy `i` that the copy before it does not share.
  std::size_t OwnBytes(std::size_t i) const;
  void Count();
  // Merges spans until the copies fit the budget.
  void Thin();

  QSize size_;
  int across_ = 0;
  uint32_t background_ = 0;
  std::size_t budget_ = 0;
  std::vector<Mark> marks_;
  // By copy, as marks_: its tiles.
  std::vector<TileGrid> copies_;
  std::vector<QRect> areas_;
  // By tile: changed since the newest copy.
  std::vector<bool> changed_;
  std::size_t bytes_ = 0;
};
