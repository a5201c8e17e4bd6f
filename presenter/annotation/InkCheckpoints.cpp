#include "presenter/annotation/InkCheckpoints.h"

#include <algorithm>
#include <limits>

void InkCheckpoints::Reset(const QSize& size, uint32_t background, std::size_t budgetBytes) {
  size_ = size;
  background_ = background;
  budget_ = budgetBytes;
  marks_.clear();
  copies_.clear();
  areas_.clear();
  across_ = (size.width() + kTile - 1) / kTile;
  for (int y = 0; y < size.height(); y += kTile) {
    for (int x = 0; x < size.width(); x += kTile) {
      areas_.push_back(QRect(x, y, kTile, kTile) & QRect(QPoint(0, 0), size));
    }
  }
  changed_.assign(areas_.size(), false);
  bytes_ = 0;
}

void InkCheckpoints::Changed(const QRect& area) {
  const QRect inside = area & QRect(QPoint(0, 0), size_);
  if (inside.isEmpty()) {
    return;
  }
  for (int ty = inside.top() / kTile; ty <= inside.bottom() / kTile; ++ty) {
    for (int tx = inside.left() / kTile; tx <= inside.right() / kTile; ++tx) {
      changed_[static_cast<std::size_t>(ty) * across_ + tx] = true;
    }
  }
}

void InkCheckpoints::From(std::size_t strokes) {
  changed_.assign(areas_.size(), false);
  ChangedFrom(Index(strokes));
}

void InkCheckpoints::ChangedFrom(std::size_t first) {
  for (std::size_t c = first; c < copies_.size(); ++c) {
    for (std::size_t i = 0; i < areas_.size(); ++i) {
      if (copies_[c][i] != (c == 0 ? nullptr : copies_[c - 1][i])) {
        changed_[i] = true;
      }
    }
  }
}

std::shared_ptr<const InkCheckpoints::Tile> InkCheckpoints::Encode(const QImage& picture, const QRect& area) const {
  std::size_t runs = 0;
  bool blank = true;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y)) + area.left();
    for (int x = 0; x < area.width(); ++x) {
      blank = blank && row[x] == background_;
      runs += (x == 0 || row[x] != row[x - 1]) ? 1 : 0;
    }
  }
  if (blank) {
    return nullptr;
  }
  auto tile = std::make_shared<Tile>();
  const std::size_t pixels = static_cast<std::size_t>(area.width()) * area.height();
  tile->runs = runs * 2 < pixels;
  tile->words.reserve(tile->runs ? runs * 2 : pixels);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y)) + area.left();
    if (!tile->runs) {
      tile->words.insert(tile->words.end(), row, row + area.width());
      continue;
    }
    // Runs end at each row's end, so a row is written without looking at the next.
    for (int x = 0; x < area.width();) {
      int end = x + 1;
      while (end < area.width() && row[end] == row[x]) {
        ++end;
      }
      tile->words.push_back(static_cast<uint32_t>(end - x));
      tile->words.push_back(row[x]);
      x = end;
    }
  }
  return tile;
}

std::size_t InkCheckpoints::Take(const QImage& picture, const Mark& mark) {
  if (picture.size() != size_ || (!marks_.empty() && mark.strokes <= marks_.back().strokes)) {
    return 0;
  }
  const TileGrid* before = copies_.empty() ? nullptr : &copies_.back();
  TileGrid tiles(areas_.size());
  std::size_t pixels = 0;
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    const std::shared_ptr<const Tile> kept = before != nullptr ? (*before)[i] : nullptr;
    if (!changed_[i]) {
      tiles[i] = kept;
      continue;
    }
    pixels += static_cast<std::size_t>(areas_[i].width()) * areas_[i].height();
    std::shared_ptr<const Tile> tile = Encode(picture, areas_[i]);
    tiles[i] = (tile && kept && *tile == *kept) ? kept : tile;
  }
  marks_.push_back(mark);
  copies_.push_back(std::move(tiles));
  bytes_ += OwnBytes(copies_.size() - 1);
  changed_.assign(areas_.size(), false);
  Thin();
  return pixels;
}

std::size_t InkCheckpoints::Index(std::size_t strokes) const {
  const auto above = std::upper_bound(marks_.begin(), marks_.end(), strokes,
                                      [](std::size_t count, const Mark& mark) { return count < mark.strokes; });
  return static_cast<std::size_t>(above - marks_.begin());  // one past the copy at or below
}

InkCheckpoints::Mark InkCheckpoints::Nearest(std::size_t strokes) const {
  const std::size_t index = Index(strokes);
  return index == 0 ? Mark{} : marks_[index - 1];
}

void InkCheckpoints::DropAbove(std::size_t strokes) {
  const std::size_t keep = Index(strokes);
  if (keep == marks_.size()) {
    return;
  }
  // What the dropped copies changed is a change since the newest copy left.
  ChangedFrom(keep);
  marks_.resize(keep);
  copies_.resize(keep);
  Count();
}

std::size_t InkCheckpoints::Restore(QImage& picture, std::size_t strokes, std::size_t first,
                                    std::size_t last) const {
  const std::size_t index = Index(strokes);
  const TileGrid* tiles = (index == 0 || marks_[index - 1].strokes != strokes) ? nullptr : &copies_[index - 1];
  std::size_t pixels = 0;
  // Once for all rows: each scanLine() asks whether the picture must be detached.
  uchar* const bits = picture.bits();
  const qsizetype stride = picture.bytesPerLine();
  for (std::size_t i = first; i < std::min(last, areas_.size()); ++i) {
    const QRect& area = areas_[i];
    const Tile* tile = tiles != nullptr ? (*tiles)[i].get() : nullptr;
    const uint32_t* word = tile != nullptr ? tile->words.data() : nullptr;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride) + area.left();
      if (tile == nullptr) {
        std::fill_n(row, area.width(), background_);
      } else if (!tile->runs) {
        std::copy_n(word, area.width(), row);
        word += area.width();
      } else {
        for (int x = 0; x < area.width(); word += 2) {
          std::fill_n(row + x, word[0], word[1]);
          x += static_cast<int>(word[0]);
        }
      }
    }
    pixels += static_cast<std::size_t>(area.width()) * area.height();
  }
  return pixels;
}

std::size_t InkCheckpoints::OwnBytes(std::size_t c) const {
  std::size_t bytes = sizeof(TileGrid) + copies_[c].capacity() * sizeof(TileGrid::value_type);
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    const std::shared_ptr<const Tile>& tile = copies_[c][i];
    if (tile && (c == 0 || copies_[c - 1][i] != tile)) {
      bytes += sizeof(Tile) + tile->words.capacity() * sizeof(uint32_t);
    }
  }
  return bytes;
}

void InkCheckpoints::Count() {
  bytes_ = 0;
  for (std::size_t c = 0; c < copies_.size(); ++c) {
    bytes_ += OwnBytes(c);
  }
}

void InkCheckpoints::Thin() {
  while (bytes_ > budget_ && !copies_.empty()) {
    // The copy whose span and the next one's together cost least; the newest alone goes last.
    std::size_t drop = copies_.size() - 1;
    uint64_t least = std::numeric_limits<uint64_t>::max();
    for (std::size_t c = 0; c + 1 < copies_.size(); ++c) {
      const uint64_t merged = marks_[c].work + marks_[c + 1].work;
      if (merged < least) {
        least = merged;
        drop = c;
      }
    }
    if (drop + 1 < marks_.size()) {
      marks_[drop + 1].work += marks_[drop].work;
    } else {
      DropAbove(drop == 0 ? 0 : marks_[drop - 1].strokes);
      continue;
    }
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(drop));
    copies_.erase(copies_.begin() + static_cast<std::ptrdiff_t>(drop));
    Count();
  }
}
