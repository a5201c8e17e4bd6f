#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// Windows' ShellExecuteExW for the two verbs the programs use, without a shell: "open" starts the
// file itself, "runas" starts it through the configured elevation command (an absolute path, run
// as `<command> <file> <parameters...>`, which must run the file in its own process, as pkexec
// does). The caller does not wait for the program; the child is reaped when it ends.
struct ShellExecuteInfo {
  std::string verb;                     // "open" or "runas"
  std::string file;                     // absolute path of the program
  std::vector<std::string> parameters;  // its argument vector after argv[0]
};

// The elevation command's default.
constexpr char kDefaultElevationCommand[] = "/usr/bin/pkexec";
// How long a "runas" start waits for the elevation to be granted (the user may have to answer a
// prompt), as Windows waits for its consent dialog.
constexpr std::chrono::seconds kElevationWait{120};

// True once the program runs: for "open" when it was started; for "runas" when the elevation
// command has turned into the program or has taken another user's rights (a setuid command such as
// pkexec, whose process a user may no longer inspect). False when the file is not an executable, the command
// cannot start, or it ends (refused, failed) before running the program.
bool ShellExecuteExW(const ShellExecuteInfo& info);

// ShellExecuteExW that keeps the process and waits for it, as Windows' SEE_MASK_NOCLOSEPROCESS with
// a wait on the handle: "runas" waits for the elevation command, which turns into the program, so
// the wait covers the prompt too. True when it ended within `limit` with exit code 0; a process
// still running then is left to run (and reaped when it ends).
bool ShellExecuteAndWait(const ShellExecuteInfo& info, std::chrono::milliseconds limit);

// Sets the elevation command for the process; safe from any thread.
void SetElevationCommand(const std::string& command);
std::string ElevationCommand();

}  // namespace platform
