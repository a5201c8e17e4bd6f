#pragma once

#include <QSize>

#include <string>

// The decoding helper's one-line answer on its standard output: "decoded <rgb32|argb32p> <width>
// <height> <stored width> <stored height>" when it left the pixels in the shared memory, else
// "refused <why>". The program reads it as it reads anything from outside: a reply that does not
// parse is no reply, and the reason is cut to printable text of a bounded length.
struct DecoderReply {
  static constexpr std::size_t kMaxReasonBytes = 300;
  // The helper's exit status, without a reply, when it could not enter its sandbox: no fault of the
  // picture's.
  static constexpr int kSandboxExit = 4;

  bool decoded = false;
  // ARGB32 premultiplied, else RGB32; rows of width x 4 bytes, one after the other.
  bool alpha = false;
  QSize size;
  // The size the file holds the picture at.
  QSize stored;
  std::string refusal;

  static std::string Decoded(bool alpha, const QSize& size, const QSize& stored);
  static std::string Refused(const std::string& why);
  // False when `text` is not a reply.
  static bool Parse(const std::string& text, DecoderReply& reply);
};
