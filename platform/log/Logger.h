#pragma once

#include <string>

// The logger additions every program calls around glog.

// What the files of one program's log may take together, in megabytes: a classroom PC's disk holds
// the lessons too, and no flood of log lines may fill it.
constexpr unsigned kMaxLogMegabytes = 100;

// Opens the log of a program: files "<name>.<date>-<time>.<pid>.info.log" in `folder` (created 0700),
// at most `maxFileSize` per file (values up to 4096 are megabytes, larger ones bytes), the files of
// that name taking at most `maxFileCount` files' worth together (0 or more than kMaxLogMegabytes
// counts as kMaxLogMegabytes). A file takes at most its share of kMaxLogMegabytes; the values in
// effect (the file size in megabytes) are written back. Older files go by age and by that total,
// not by their number: a program started often keeps the logs of its short runs
// (LogFileLimit). Lines are written unbuffered.
// A file is begun at most once a second (lines beyond a full file are left out and counted until
// the next second), and error lines go to stderr at most a few a second (LogStderrLimit).
// Returns false when the folder cannot be made; glog then keeps logging to stderr.
bool InitLogger(const std::string& name, const std::string& folder, unsigned& maxFileSize,
                unsigned& maxFileCount);

// Names the machine's own zone in TZ when TZ is unset (":/etc/localtime", the zone the C library
// uses anyway; children inherit the same). glog works out each line's zone offset through mktime,
// which with TZ unset looks at /etc/localtime again for every line. InitLogger calls it; call it
// before other threads start, as it changes the environment.
void NameLocalTimeZone();

// Flushes and closes the log opened by InitLogger.
void ReleaseLogger();

// Log callback handed to libraries that log through their host: 0 and 1 information,
// 2 warning, 3 and above error.
void MlogHappened(int level, const char* text);
