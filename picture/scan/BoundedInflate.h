#pragma once

#include <QByteArray>

#include <cstdint>

class ScanBytes;

// Unpacks deflated data up to a bound, so that a few packed bytes never unfold into gigabytes
// before their size is known. Free of state; any thread.
class BoundedInflate {
 public:
  struct Result {
    // The unpacked bytes, when asked for.
    QByteArray bytes;
    // How many bytes it unpacked to, at most the bound plus one.
    int64_t size = 0;
    // The stream ended within the bound and was whole.
    bool complete = false;
  };

  // A zlib stream (PNG's texts and colour profiles); only its size unless `keep`.
  static Result Zlib(const ScanBytes& packed, int64_t bound, bool keep);
  // A gzip file (.svgz).
  static Result Gzip(const ScanBytes& packed, int64_t bound);

 private:
  static Result Inflate(const ScanBytes& packed, int64_t bound, bool keep, int windowBits);
};
