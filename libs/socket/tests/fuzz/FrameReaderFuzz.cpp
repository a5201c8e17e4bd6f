// Feeds arbitrary bytes to the frame reader the way a stream does. The first input byte chooses the
// read sizes, so short reads (a peer that sends one byte at a time) are explored along with whole
// reads. Aborts when a delivered package does not match its head or the reader asks for nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "libs/socket/FrameReader.h"

using namespace SocketNamespace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = (data[0] & 0x0F) == 0 ? 1 : static_cast<size_t>(data[0]) * 7;
  ++data;
  --size;
  FrameReader reader;
  size_t offset = 0;
  while (offset < size) {
    if (reader.Wanted() < 1) std::abort();
    size_t n = size - offset;
    if (n > chunk) n = chunk;
    if (n > static_cast<size_t>(reader.Wanted())) n = static_cast<size_t>(reader.Wanted());
    std::memcpy(reader.Cursor(), data + offset, n);
    offset += n;
    SocketBufferPtr package;
    if (!reader.Consume(static_cast<int32_t>(n), package)) return 0;  // the stream would close here
    if (package) {
      const uint8_t* p = package->Data();
      const uint64_t body = (uint64_t{p[1]} << 24) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 8) | p[4];
      if (static_cast<uint64_t>(package->Length()) != body + 10 || package->Length() > kMaxPackageSize) std::abort();
    }
  }
  return 0;
}
