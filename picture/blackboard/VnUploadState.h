#pragma once

#include <QMetaType>

#include <string>

// The outcome of one picture's upload: 4 uploaded and attached to the slide, 5 failed (network,
// server or file), 6 refused for want of cloud space.
struct VnUploadState {
  std::wstring picturePath;
  int state = 0;
};

Q_DECLARE_METATYPE(VnUploadState)
