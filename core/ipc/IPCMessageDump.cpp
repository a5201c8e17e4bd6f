#include "core/ipc/IPCMessageDump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kPasswordKey[] = "\"password\"";

bool StartsWithIgnoringCase(const std::string& text, std::size_t at, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (at + length > text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) {
      return false;
    }
  }
  return true;
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
    ++at;
  }
  return at;
}

// The end of the JSON value starting at `at`: past the closing quote of a string (escapes
// honoured), else at the next comma, brace, bracket or blank.
std::size_t EndOfValue(const std::string& text, std::size_t at) {
  if (at < text.size() && text[at] == '"') {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '"') {
        return i + 1;
      }
    }
    return text.size();
  }
  std::size_t end = at;
  while (end < text.size() && std::strchr(",}] \t\r\n", text[end]) == nullptr) {
    ++end;
  }
  return end;
}

std::string MaskPasswords(const std::string& text) {
  std::string masked;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!StartsWithIgnoringCase(text, i, kPasswordKey)) {
      continue;
    }
    const std::size_t colon = SkipBlanks(text, i + sizeof(kPasswordKey) - 1);
    if (colon >= text.size() || text[colon] != ':') {
      continue;
    }
    const std::size_t valueStart = SkipBlanks(text, colon + 1);
    const std::size_t valueEnd = EndOfValue(text, valueStart);
    masked.append(text, copied, valueStart - copied);
    masked += "\"set\"";
    copied = valueEnd;
    i = valueEnd == 0 ? 0 : valueEnd - 1;
  }
  masked.append(text, std::min(copied, text.size()), std::string::npos);
  return masked;
}

void AppendHexBytesFromLast(std::string& out, const char* bytes, std::size_t count) {
  char digits[3];
  for (std::size_t i = count; i > 0; --i) {
    std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(bytes[i - 1]));
    out += digits;
  }
}

}  // namespace

std::string FormatIPCMessageDump(const IPCMessage& message) {
  std::string dump = "\n-------------Start----------------\nMessage is:\n";
  dump += "Message total length is: " + std::to_string(message.totalLength) + "\n";
  dump += "Message symbol is: ";
  char digits[3];
  for (int shift = 24; shift >= 0; shift -= 8) {
    std::snprintf(digits, sizeof(digits), "%02X", (message.type >> shift) & 0xFFu);
    dump += digits;
  }
  dump += "\nMessage content is: ";
  // The buffer may hold less than the header claims; never read past it.
  const std::size_t available = std::min<std::size_t>(message.ContentLength(), message.buffer.size());
  const char* content = message.buffer.data();
  if (message.type == IPCMessage::kBytesType) {
    const char* end = std::find(content, content + available, '\0');
    dump += MaskPasswords(std::string(content, end));
  } else if (message.type == IPCMessage::kIntType) {
    AppendHexBytesFromLast(dump, content, std::min<std::size_t>(4, available));
  } else if (message.type == IPCMessage::kInt64Type) {
    AppendHexBytesFromLast(dump, content, std::min<std::size_t>(8, available));
  }
  dump += "\n--------------End-----------------\n";
  return dump;
}
