#include "ui/ConfiguredCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"

bool ConfiguredCommand::Read(const std::string& key, const std::string& fallback, std::vector<std::string>& argv) {
  std::istringstream words(GlobalConfig::Read(key, fallback));
  argv.clear();
  for (std::string word; words >> word;) {
    argv.push_back(word);
  }
  if (argv.empty() || argv[0][0] != '/') {
    CLOG(WARNING) << key << " refused: not an absolute program path";
    return false;
  }
  struct stat info {};
  if (::stat(argv[0].c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(argv[0].c_str(), X_OK) != 0) {
    CLOG(WARNING) << key << ": no program at " << argv[0];
    return false;
  }
  return true;
}
