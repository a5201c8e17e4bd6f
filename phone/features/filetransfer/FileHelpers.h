#pragma once

#include <cstdint>
#include <string>

// Small file tests beside vesk::File. Paths are UTF-8. Any thread.
namespace vesk {

// 0 when the path names something, -2 when not.
int FileExists(const std::string& path);
// 0, or -1 when removing fails.
int RemoveFile(const std::string& path);
// 0 when the path exists, -1 when it does not or cannot be examined.
int CheckPathExists(const std::string& path);
// The thread's last system error.
int64_t GetLastErrorCode();

}  // namespace vesk
