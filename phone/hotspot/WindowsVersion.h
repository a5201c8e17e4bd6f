#pragma once

// Whether the PC counts as Windows 10 or later, which decides the PC's hotspot route: the global
// setting "WindowsVersion" ("major.minor") at least 10.0 takes Wavemast beside the program;
// anything else takes the elevated service's soft AP. Without the setting (or with one that cannot
// be read) the PC does not count as Windows 10: on Linux the service's soft AP is the hotspot.
// Read afresh at every call; any thread.
bool IsWindows10OrLater();
