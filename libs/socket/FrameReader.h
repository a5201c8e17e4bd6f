#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/socket/BufBuilder.h"
#include "libs/socket/PackageFormat.h"

namespace SocketNamespace {

// Turns the bytes of one TCP connection back into whole packages. The caller reads at most Wanted()
// bytes to Cursor() and hands the count to Consume, so one read never holds bytes of two packages.
// The package is framed by its body length alone: start and end bytes are not compared. A package's
// block grows with the bytes that arrive (doubling from kFirstBlockSize), so a peer that announces a
// large package holds only about twice what it has sent.
// Owned by one stream and used only on that stream's thread.
class FrameReader {
 public:
  static constexpr int32_t kFirstBlockSize = 4096;

  FrameReader();
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // Back to waiting for the nine head bytes; frees a partly received package.
  void Reset();

  uint8_t* Cursor() const { return cursor_; }
  int32_t Wanted() const { return wanted_; }

  // Takes `n` bytes that were just read to Cursor(). A completed package is moved into `package`
  // (the reader no longer owns its block) and the reader starts on the next head. False when the
  // stream is broken: a whole package over the largest size, or no memory; the reason is logged and
  // nothing has been allocated for an oversized package.
  bool Consume(int32_t n, SocketBufferPtr& package);

  // The largest whole package, head and end byte included; kMaxPackageSize unless set lower. Set
  // before the first byte is read.
  void SetMaxPackageSize(int64_t size);

  bool ReceivingBody() const { return receivingBody_; }
  // No byte of a package has arrived since the last whole one.
  bool BetweenPackages() const { return headReceived_ == 0; }

  // Each byte as "%02x ", a line break after every sixteenth byte.
  static std::string HexDump(const uint8_t* bytes, size_t n);

 private:
  void FreePackage();
  // Makes room for the next bytes of the body: a larger block once the current one is full.
  bool Grow();

  uint8_t head_[kStartByteAndHeadSize] = {};
  uint8_t* cursor_ = nullptr;
  int32_t wanted_ = 0;
  bool receivingBody_ = false;
  uint8_t* package_ = nullptr;
  int32_t packageSize_ = 0;
  int32_t blockSize_ = 0;
  int32_t headReceived_ = 0;
  int32_t packageReceived_ = 0;
  int64_t maxPackageSize_ = kMaxPackageSize;
};

}  // namespace SocketNamespace
