#pragma once

#include <string>

// Which presentation application the slide-show features drive, by `PresentationBackend` in
// corvane/config.ini: "Impress" (LibreOffice Impress) or "Simulated" (the simulated application,
// which its host registers); unset, Impress when the office is installed. Main thread, at start.
class PresentationBackend {
 public:
  static constexpr char kKey[] = "PresentationBackend";

  // Whether Impress serves, by the setting's text (empty when unset; any case).
  static bool UsesImpress(const std::string& setting, bool officeInstalled);
  // Registers Impress when it serves; it stays registered until the program ends.
  static void Install();
};
