#pragma once

#include <string>

// Small helpers of the media features: is a display adapter of a known maker present, a warning
// box that does not hold up its caller, and deleting a folder. Stateless; one instance
// (GetInstance), any thread.
class SystemUtils {
 public:
  static SystemUtils* GetInstance();

  // True when a display adapter's description contains, with this letter case, "Intel", "AMD",
  // "NVIDIA", "ATI", "GeForce" or "VMware"; false also when the adapters cannot be listed.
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
