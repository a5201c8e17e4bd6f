#include "service/devices/DeviceTool.h"

#include "platform/log/Log.h"

std::vector<std::string> DeviceTool::SplitString(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    if (!text.empty()) {
      pieces.push_back(text);
    }
    return pieces;
  }
  std::string::size_type begin = 0;
  for (std::string::size_type at = text.find(separator); at != std::string::npos;
       at = text.find(separator, begin)) {
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
  if (begin < text.size()) {
    pieces.push_back(text.substr(begin));
  }
  return pieces;
}

std::string DeviceTool::DevtoolPath() { return std::string(); }

bool DeviceTool::RunDevtoolForDevice(const std::string& path, const std::string& hardwareId) {
  CLOG(INFO) << "not available: device " << hardwareId << " not enabled";
  return false;
}
