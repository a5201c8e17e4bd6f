#pragma once

#include <ctime>
#include <filesystem>
#include <string>

// The raw file of a received recording, named by the program from the local time.
namespace RecordingFile {

// "%u%u%u_%u%u%u" of year, month, day, hour, minute, second (no leading zeros).
std::string BaseName(const std::tm& localTime);

// Creates `folder`/<name>.h264 as a new file, where <name> is BaseName, or BaseName with "_2",
// "_3", ... when a recording of that second (raw or remuxed) is already there. Returns the open
// descriptor and sets `path`; -1 when no file could be made.
int CreateRaw(const std::filesystem::path& folder, const std::tm& localTime, std::filesystem::path& path);

}  // namespace RecordingFile
