#pragma once

#include <QImage>
#include <mutex>

// One cached picture that several threads may draw: whoever reads its size or draws it from a
// thread other than the loader holds `lock` meanwhile.
struct CImageProxy {
  QImage image;
  std::mutex lock;
};
