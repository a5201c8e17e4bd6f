#pragma once

#include <string>

#include "companions/boardcamera/BoardEyeJson.h"
#include "platform/log/Log.h"

// What every board-eye parameter class shares: its JSON text, reading it from a file and saving
// it to one. T holds its numbers in `values`.
template <class T>
class BoardEyeParam {
 public:
  virtual ~BoardEyeParam() = default;
  virtual std::string ToJsonText() const = 0;

  // A file that cannot be read gives all zeros.
  static T LoadFromFile(const std::wstring& path) { return T::FromJsonText(BoardEyeJson::ReadFile(path)); }

  // All values 0.
  bool IsEmpty() const {
    for (double v : static_cast<const T&>(*this).values) {
      if (v != 0) return false;
    }
    return true;
  }

  bool SaveToFile(const std::wstring& path) const {
    const std::string text = ToJsonText();
    CLOG(INFO) << "Parameter: " << text;
    return BoardEyeJson::WriteFile(path, text);
  }
};
