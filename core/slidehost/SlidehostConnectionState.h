#pragma once

#include <string>

// The presentation service (Slidehost, a program outside the product) reads from its own
// "app.config" whether a phone is connected. Safe from any thread: the INI write is atomic and
// serialised by its own lock.

// APPDATA + "/Tavix/Slidehost/app.config".
std::string SlidehostConfigPath();

// Writes "IsCorvaneConnected" of section "StartConfig" as "1" or "0" when the file exists; a
// missing file is not created.
void WriteSlidehostConnectionState(bool connected);
