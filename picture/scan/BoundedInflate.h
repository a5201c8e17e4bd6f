#pragma once

#include <QByteArray>

#include <cstdint>

class ScanBytes;

// Unpacks a gzip file (.svgz) up to a bound, so that a few packed bytes never unfold into
// gigabytes before their size is known. Free of state; any thread.
class BoundedInflate {
 public:
  struct Result {
    QByteArray bytes;
    // The stream ended within the bound and was whole.
    bool complete = false;
  };

  static Result Gzip(const ScanBytes& packed, int64_t bound);
};
