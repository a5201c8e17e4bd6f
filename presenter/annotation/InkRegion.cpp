#include "presenter/annotation/InkRegion.h"

#include <map>
#include <utility>

std::vector<RECT> InkRegion::Rects(const QImage& canvas) {
  std::vector<RECT> done;
  if (canvas.isNull() || canvas.depth() != 32 || !canvas.hasAlphaChannel()) {
    return done;
  }
  // Rectangles still growing downwards, by their run (left, right).
  std::map<std::pair<int, int>, RECT> open;
  for (int y = 0; y < canvas.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(canvas.constScanLine(y));
    std::map<std::pair<int, int>, RECT> next;
    int x = 0;
    while (x < canvas.width()) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      const int left = x;
      while (x < canvas.width() && (row[x] >> 24) != 0) {
        ++x;
      }
      const std::pair<int, int> run(left, x);
      auto found = open.find(run);
      if (found != open.end()) {
        found->second.bottom = y + 1;
        next.emplace(run, found->second);
        open.erase(found);
      } else {
        next.emplace(run, RECT{left, y, x, y + 1});
      }
    }
    for (const auto& entry : open) {
      done.push_back(entry.second);
    }
    open.swap(next);
  }
  for (const auto& entry : open) {
    done.push_back(entry.second);
  }
  return done;
}
