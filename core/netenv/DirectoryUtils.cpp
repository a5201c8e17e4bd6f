#include "core/netenv/DirectoryUtils.h"

#include <filesystem>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

bool IsSingleName(const std::wstring& name) {
  return name != L"." && name != L".." && name.find_first_of(std::wstring(L"/\\\0", 3)) == std::wstring::npos;
}

}  // namespace

std::wstring DirectoryUtils::CombineTempPath(const std::wstring& subFolder, const std::wstring& fileName) {
  const fs::path file = platform::TextCodec::WideToPath(fileName);
  const fs::path sub = platform::TextCodec::WideToPath(subFolder);
  if (file.empty() || sub.empty() != subFolder.empty() || !IsSingleName(fileName) || !IsSingleName(subFolder)) {
    CLOG(WARNING) << "refused a name that is not a single file name";
    return std::wstring();
  }
  const std::string temp = platform::KnownFolders::UserTemp();
  if (temp.empty()) {
    CLOG(WARNING) << "no temp directory";
    return std::wstring();
  }
  fs::path folder = fs::path(temp) / CommonUtils::GetAppName();
  if (!sub.empty()) {
    folder /= sub;
  }
  if (!platform::KnownFolders::EnsureDirectory(folder.native())) {
    CLOG(WARNING) << "failed to create folder in temp directory";
    return platform::TextCodec::PathToWide(fs::path(temp) / file);
  }
  return platform::TextCodec::PathToWide(folder / file);
}
