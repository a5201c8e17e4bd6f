#include "media/airplay/AirPlayLog.h"

#include <glog/logging.h>

namespace airplay {

int AirPlayLogSeverity(unsigned level) {
  switch (level) {
    case 1:
    case 2:
      return google::GLOG_INFO;
    case 3:
      return google::GLOG_WARNING;
    case 4:
    case 5:
    case 6:
      return google::GLOG_ERROR;
    default:
      return -1;
  }
}

}  // namespace airplay

extern "C" void airplay_print_log(unsigned level, const char* text) {
  const int severity = airplay::AirPlayLogSeverity(level);
  if (severity < 0 || text == nullptr) {
    return;
  }
  google::LogMessage(__FILE__, __LINE__, static_cast<google::LogSeverity>(severity)).stream() << "airplay: " << text;
}
