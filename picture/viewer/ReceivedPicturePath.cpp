#include "picture/viewer/ReceivedPicturePath.h"

#include <filesystem>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "platform/text/TextCodec.h"

std::wstring ReceivedPicturePath(const std::string& name) {
  const std::filesystem::path folder =
      platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory());
  std::filesystem::path joined;
  if (!platform::SafePath::Join(folder, FileTransfer::SanitizeFileName(name), joined)) {
    CLOG(WARNING) << "picture viewer: the name \"" << name << "\" is refused";
    return std::wstring();
  }
  return platform::TextCodec::PathToWide(joined);
}
