#include "platform/log/Log.h"

#include <cstring>

namespace platform {

std::string QualifiedFunctionName(const char* prettyFunction) {
  // "virtual int ns::Class::Method(const std::string&) const" -> "ns::Class::Method".
  // The name ends at the first '(' outside template brackets; it starts after the last blank before
  // that, again outside template brackets (a return type such as "std::map<int, int>" has blanks).
  const char* text = prettyFunction;
  const size_t length = std::strlen(text);
  size_t end = length;
  int depth = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (c == '(' && depth == 0) {
      if (i >= 8 && std::strncmp(text + i - 8, "operator", 8) == 0 && i + 1 < length && text[i + 1] == ')') {
        continue;  // "operator()" keeps its parentheses
      }
      end = i;
      break;
    }
  }
  size_t begin = 0;
  depth = 0;
  for (size_t i = end; i-- > 0;) {
    const char c = text[i];
    if (c == '>') {
      ++depth;
    } else if (c == '<') {
      --depth;
    } else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
      begin = i + 1;
      break;
    }
  }
  return std::string(text + begin, end - begin);
}

}  // namespace platform
