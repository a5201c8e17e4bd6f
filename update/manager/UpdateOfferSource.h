#pragma once

#include <cstdint>
#include <string>

// What the update offer needs of the program that carries the update manager: the texts of its
// box and whether the main program's window is there to show it on. The main program answers for
// itself (MainProgramOfferSource); the elevated service gives its own texts and looks into the
// desktop user's session.
class UpdateOfferSource {
 public:
  virtual ~UpdateOfferSource() = default;

  // Chooses the texts; may tell the user when none can be chosen. The thread that runs Init.
  virtual void LoadTexts() = 0;
  // The box's caption and question; "UNKNOWN" for a text there is none of. The update thread.
  virtual std::wstring Title() = 0;
  virtual std::wstring Question() = 0;
  // True when the main program's window is open. The update thread.
  virtual bool MainWindowOpen() = 0;

  // The window message by which the main program hears that the package its offer started is
  // installed: it then leaves through its exit sequence and runs the version just installed.
  static constexpr uint32_t kInstalledMessage = 2031;
  // Tells the main program of its session (the desktop user's copy only) that the package is
  // installed; false when its window is not there to hear it. The update thread.
  virtual bool TellMainProgramInstalled() = 0;
};
