#pragma once

// Whether the PC counts as Windows 10 or later: the global setting "WindowsVersion" ("major.minor",
// default "10.0") is at least 10.0. Read afresh at every call; any thread.
bool IsWindows10OrLater();
