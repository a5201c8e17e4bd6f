// The main program. Until the start-up sequence is built it opens its log, says who it is and ends.
#include <string>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/log/Logger.h"
#include "platform/paths/KnownFolders.h"

int main(int argc, char** argv) {
  unsigned maxFileSize = 512;
  unsigned maxFileCount = 10;
  const std::string logFolder = platform::KnownFolders::RoamingAppData() + "/Tavix/Corvane/logs";
  InitLogger(CommonUtils::GetAppName(), logFolder, maxFileSize, maxFileCount);
  CLOG(INFO) << "Application version: " << CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(true));
  CLOG(INFO) << "the start-up sequence is not available yet; exiting";
  ReleaseLogger();
  return 0;
}
