#include "companions/AppVersion.h"

AppVersion::AppVersion(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : text_(std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(build) + L"." +
            std::to_wstring(revision)),
      numbers_{major, minor, build, revision} {}

bool AppVersion::IsNull() const { return numbers_ == std::array<std::int32_t, 4>{}; }
