#pragma once

#include <chrono>
#include <string>

#include "platform/crashreport/CrashReportParams.h"

// The crash-report library: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) it writes
// a text report into the dump folder, "crash-<pid>-<seconds since 1970>.txt", then lets the
// signal end the process as it would have. The report holds the three texts of the parameter
// block, the signal, the faulting address, the process and thread ids, the time, a backtrace and
// the text of the log callback.
//
// The signal handler itself makes only async-signal-safe calls. The log callback is ordinary code
// (it reads files and allocates), so it runs on the library's reporter thread, which the handler
// wakes and waits for at most kLogTextWait: when the crash left a lock held that the callback
// needs, the report goes without the log text instead of hanging.
using CrashLogTextCallback = const wchar_t* (*)();

constexpr std::chrono::milliseconds kLogTextWait{3000};
// Log text beyond this many UTF-8 bytes is cut off.
constexpr std::size_t kMaxLogTextBytes = 64 * 1024;

// Installs the handlers once per process; false when the folder is empty or the reporter cannot
// start. Call it on the main thread, before other threads exist.
bool InitSDK(const wchar_t* dumpFolder, CrashReportParams params, CrashLogTextCallback logText);
