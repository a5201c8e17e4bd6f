#pragma once

// One hexadecimal digit, either case.
class HexDigit {
 public:
  // The digit's value, or -1 when `c` is none.
  static int Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
};
