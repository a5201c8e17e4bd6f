#include "picture/scan/BoundedInflate.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "picture/scan/ScanBytes.h"

namespace {

// The zlib window, with the flag by which zlib reads a gzip wrapper.
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kInflateChunk = 64 * 1024;

}  // namespace

BoundedInflate::Result BoundedInflate::Gzip(const ScanBytes& packed, int64_t bound) {
  Result result;
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
    return result;
  }
  std::vector<Bytef> out(kInflateChunk);
  stream.next_in = const_cast<Bytef*>(packed.Data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.Size(), UINT32_MAX));
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const auto produced = static_cast<int64_t>(out.size() - stream.avail_out);
    if ((status != Z_OK && status != Z_STREAM_END) || produced > bound - result.bytes.size()) {
      break;
    }
    result.bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<int>(produced));
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      // The input ended before the stream did.
      break;
    }
    result.complete = status == Z_STREAM_END;
  }
  inflateEnd(&stream);
  if (!result.complete) {
    result.bytes.clear();
  }
  return result;
}
