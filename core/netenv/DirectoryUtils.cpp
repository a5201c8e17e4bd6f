#include "core/netenv/DirectoryUtils.h"

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace {

bool IsSingleName(const std::wstring& name) {
  return name != L"." && name != L".." && name.find_first_of(std::wstring(L"/\\\0", 3)) == std::wstring::npos;
}

}  // namespace

std::wstring DirectoryUtils::CombineTempPath(const std::wstring& subFolder, const std::wstring& fileName) {
  if (fileName.empty() || !IsSingleName(fileName) || !IsSingleName(subFolder)) {
    CLOG(WARNING) << "refused a name that is not a single file name";
    return std::wstring();
  }
  const std::string temp = platform::KnownFolders::UserTemp();
  if (temp.empty()) {
    CLOG(WARNING) << "no temp directory";
    return std::wstring();
  }
  std::string folder = temp + "/" + CommonUtils::GetAppName();
  if (!subFolder.empty()) {
    folder += "/" + CommonUtils::WideToUtf8(subFolder);
  }
  const std::string file = CommonUtils::WideToUtf8(fileName);
  if (!platform::KnownFolders::EnsureDirectory(folder)) {
    CLOG(WARNING) << "failed to create folder in temp directory";
    return CommonUtils::Utf8ToWide(temp + "/" + file);
  }
  return CommonUtils::Utf8ToWide(folder + "/" + file);
}
