#include "picture/decoder/DecoderReply.h"

#include <sstream>

namespace {

constexpr char kDecoded[] = "decoded";
constexpr char kRefused[] = "refused";
constexpr char kOpaque[] = "rgb32";
constexpr char kAlpha[] = "argb32p";

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text.substr(0, DecoderReply::kMaxReasonBytes)) {
    out += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return out;
}

}  // namespace

std::string DecoderReply::Decoded(bool alpha, const QSize& size, const QSize& stored) {
  std::ostringstream line;
  line << kDecoded << ' ' << (alpha ? kAlpha : kOpaque) << ' ' << size.width() << ' ' << size.height() << ' '
       << stored.width() << ' ' << stored.height() << '\n';
  return line.str();
}

std::string DecoderReply::Refused(const std::string& why) {
  return std::string(kRefused) + ' ' + Printable(why) + '\n';
}

bool DecoderReply::Parse(const std::string& text, DecoderReply& reply) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) {
    return false;
  }
  const std::string line = text.substr(0, end);
  reply = DecoderReply();
  if (line.rfind(std::string(kRefused) + ' ', 0) == 0) {
    reply.refusal = Printable(line.substr(sizeof(kRefused)));
    return !reply.refusal.empty();
  }
  std::istringstream fields(line);
  std::string word, format;
  int width = 0, height = 0, storedWidth = 0, storedHeight = 0;
  if (!(fields >> word >> format >> width >> height >> storedWidth >> storedHeight) || word != kDecoded ||
      (format != kOpaque && format != kAlpha) || !(fields >> std::ws).eof()) {
    return false;
  }
  reply.decoded = true;
  reply.alpha = format == kAlpha;
  reply.size = QSize(width, height);
  reply.stored = QSize(storedWidth, storedHeight);
  return true;
}
