#pragma once

#include <chrono>
#include <string>
#include <vector>

// Enabling devices by hardware id through the device tool beside the service: for each id the tool
// runs as [enable, id], then as [update], then the device table says whether a present device
// with that id works. A tool run may take 10 s and one command 25 s; a tool still running then is
// killed and its id fails, so the reply comes within the main program's wait. Command thread only
// (Configure: main thread at start-up).
class DeviceTool {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kRunLimit{10};
  static constexpr std::chrono::seconds kCommandLimit{25};

  // The tool to run (a relative path: below the running program's folder, looked up at each run,
  // as an update may move that folder) and the simulated device table to read instead of the real
  // one (empty: the real one).
  static void Configure(const std::string& toolPath, const std::string& simulatedTable);
  // How long one tool run may take; kRunLimit unless tests shorten it.
  static void SetRunLimit(std::chrono::milliseconds limit);
  // <folder>/tool/amd64/devtool on a 64-bit x86 (or IA-64) machine, else <folder>/tool/x86/devtool;
  // `machine` as uname reports it.
  static std::string DevtoolPathFor(const std::string& folder, const std::string& machine);

  // The pieces between the separators, empty ones included; an empty rest after the last separator
  // is left out, so "A;" gives A, ";A" an empty piece and A, and "" nothing.
  static std::vector<std::string> SplitString(const std::string& text, const std::string& separator);
  // The configured tool, as it is to be run now.
  static std::string DevtoolPath();
  // Runs the tool for one id and checks the device. False without a run for an id that is not
  // printable ASCII or holds a quote, false when the enable run cannot be started or a run
  // outlives its limit (or `commandDeadline`); an update run that cannot be started (or finds no
  // time left) is skipped and the check decides.
  static bool RunDevtoolForDevice(const std::string& path, const std::string& hardwareId,
                                  Clock::time_point commandDeadline);
  // True when the first present device whose first hardware id holds `hardwareId` (letter case
  // aside) has no problem; false for an id shorter than 9 or longer than 259 characters.
  static bool IsDeviceWorking(const std::string& hardwareId);
};
