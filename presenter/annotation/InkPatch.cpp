#include "presenter/annotation/InkPatch.h"

#include <algorithm>

namespace {

constexpr uint32_t kSkip = 0x80000000u;

// Codes a sequence of pixels as runs; a pixel given as not kept goes into a skip run.
class RunWriter {
 public:
  explicit RunWriter(std::vector<uint32_t>& runs) : runs_(runs) {}
  ~RunWriter() { Flush(); }

  void Add(uint32_t value, bool kept) {
    if (count_ > 0 && (kept != kept_ || (kept && value != value_))) {
      Flush();
    }
    kept_ = kept;
    value_ = value;
    ++count_;
  }

  // Whether any pixel so far was kept.
  bool KeptAny() const { return keptAny_ || (count_ > 0 && kept_); }

 private:
  void Flush() {
    if (count_ == 0) {
      return;
    }
    if (kept_) {
      keptAny_ = true;
      runs_.push_back(count_);
      runs_.push_back(value_);
    } else {
      runs_.push_back(count_ | kSkip);
    }
    count_ = 0;
  }

  std::vector<uint32_t>& runs_;
  uint32_t count_ = 0;
  uint32_t value_ = 0;
  bool kept_ = true;
  bool keptAny_ = false;
};

}  // namespace

void InkPatch::Take(const QImage& canvas, const QRect& area) {
  const QRect inside = area & canvas.rect();
  if (inside.isEmpty()) {
    return;
  }
  if (kept_.empty()) {
    tilesAcross_ = (canvas.width() + kTile - 1) / kTile;
    kept_.assign(static_cast<std::size_t>(tilesAcross_) * ((canvas.height() + kTile - 1) / kTile), false);
  }
  for (int ty = inside.top() / kTile; ty <= inside.bottom() / kTile; ++ty) {
    for (int tx = inside.left() / kTile; tx <= inside.right() / kTile; ++tx) {
      const std::size_t index = static_cast<std::size_t>(ty) * tilesAcross_ + tx;
      if (kept_[index]) {
        continue;
      }
      kept_[index] = true;
      const QRect tile = QRect(tx * kTile, ty * kTile, kTile, kTile) & canvas.rect();
      tiles_.push_back(Tile{tile, copies_.size()});
      for (int y = tile.top(); y <= tile.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(canvas.constScanLine(y));
        copies_.insert(copies_.end(), row + tile.left(), row + tile.right() + 1);
      }
    }
  }
}

void InkPatch::Seal(const QImage& canvas) {
  std::vector<Tile> changed;
  for (const Tile& tile : tiles_) {
    const std::size_t first = runs_.size();
    bool keptAny = false;
    {
      RunWriter writer(runs_);
      const uint32_t* before = copies_.data() + tile.first;
      for (int y = tile.area.top(); y <= tile.area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(canvas.constScanLine(y));
        for (int x = tile.area.left(); x <= tile.area.right(); ++x, ++before) {
          writer.Add(*before, *before != row[x]);
        }
      }
      keptAny = writer.KeptAny();
    }
    if (keptAny) {
      changed.push_back(Tile{tile.area, first});
    } else {
      runs_.resize(first);  // the stroke left this tile as it was
    }
  }
  sealed_ = true;
  tiles_ = std::move(changed);
  tiles_.shrink_to_fit();
  runs_.shrink_to_fit();
  copies_ = std::vector<uint32_t>();
  kept_ = std::vector<bool>();
}

QRect InkPatch::Restore(QImage& canvas) const {
  QRect written;
  for (const Tile& tile : tiles_) {
    if (!canvas.rect().contains(tile.area)) {
      continue;  // taken from a larger canvas
    }
    written |= tile.area;
    if (!sealed_) {
      const uint32_t* copy = copies_.data() + tile.first;
      for (int y = tile.area.top(); y <= tile.area.bottom(); ++y, copy += tile.area.width()) {
        std::copy_n(copy, tile.area.width(), reinterpret_cast<uint32_t*>(canvas.scanLine(y)) + tile.area.left());
      }
      continue;
    }
    std::size_t run = tile.first;
    uint32_t left = 0;
    uint32_t value = 0;
    bool kept = false;
    for (int y = tile.area.top(); y <= tile.area.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(canvas.scanLine(y));
      int x = tile.area.left();
      while (x <= tile.area.right()) {
        if (left == 0) {
          kept = (runs_[run] & kSkip) == 0;
          left = runs_[run] & ~kSkip;
          value = kept ? runs_[run + 1] : 0;
          run += kept ? 2 : 1;
        }
        const int count = std::min<int>(static_cast<int>(left), tile.area.right() + 1 - x);
        if (kept) {
          std::fill_n(row + x, count, value);
        }
        x += count;
        left -= static_cast<uint32_t>(count);
      }
    }
  }
  return written;
}

std::size_t InkPatch::Bytes() const {
  return sizeof(*this) + kept_.capacity() / 8 + (copies_.capacity() + runs_.capacity()) * sizeof(uint32_t) +
         tiles_.capacity() * sizeof(Tile);
}
