#pragma once

#include <string>

// The launcher program that registers or removes the start at log-on, beside the version folders:
// <parent of the program's folder>/CorvaneLauncher/CorvaneLauncher.
std::string LauncherPath();

// Runs the launcher with administrator rights ("runas") and the argument "register" (enable) or
// "unregister", and waits for it (the elevation prompt included). True when it ran and reported
// success; a refused elevation or a failed registration leaves the log-on start as it was.
bool RunLauncherElevated(bool enable);
