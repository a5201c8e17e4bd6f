#pragma once

// The out-parameters of one update request; any of them may be absent (null).
struct UpdateRequestResult {
  char* path = nullptr;         // 260 bytes: the package's full path
  int* packageType = nullptr;   // 1 installer, 2 delta package
  char* version = nullptr;      // 260 bytes: the package's version
};
