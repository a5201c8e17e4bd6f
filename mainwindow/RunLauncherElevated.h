#pragma once

#include <string>

// The launcher program that registers or removes the start at log-on, beside the version folders:
// <parent of the program's folder>/CorvaneLauncher/CorvaneLauncher.
std::string LauncherPath();

// Starts the launcher with administrator rights ("runas") and the argument "register" (enable) or
// "unregister". The result is not waited for: a refused elevation leaves the log-on start as it was.
void RunLauncherElevated(bool enable);
