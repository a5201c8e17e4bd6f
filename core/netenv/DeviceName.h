#pragma once

#include <string>

// The name the PC shows itself under to phones (AirPlay receiver, hotspot): "Corvane_" and the
// last six hexadecimal digits of a physical adapter's MAC, a wired one preferred, so it stays the
// same across starts on the same hardware; four random digits when there is no physical adapter.
// Any thread.
std::string MakeDeviceName();
