#pragma once

#include <string>

// Small helpers of the media features: can this machine's display show video, a warning box that
// does not hold up its caller, and deleting a folder. Stateless; one instance (GetInstance), any
// thread.
class SystemUtils {
 public:
  static SystemUtils* GetInstance();

  // On Windows the maker list told a vendor's driver from the basic display driver; Linux has no
  // such driver. True when a DRM device has a kernel driver or the display renders (an SDL
  // renderer can be made on it, software included); false for a display that cannot draw.
  bool HasKnownDisplayAdapter();
  // Shows the text in a warning box (OK button, topmost, the translated "Error" as its caption) on the
  // GUI thread and returns at once.
  void ShowWarningAsync(const std::wstring& text);
  // Deletes the folder `path` names with everything in it, without following links. `path` must
  // be absolute and end in a separator (the folder itself, not its parent, goes); anything else,
  // the root, a path that is not a folder or a failed removal gives false.
  bool DeleteDirectory(const std::wstring& path);

 private:
  SystemUtils() = default;
};
