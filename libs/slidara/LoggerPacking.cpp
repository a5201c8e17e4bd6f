#include "libs/slidara/LoggerPacking.h"

#include "platform/log/Log.h"

namespace Slidara {

LoggerPacking::LoggerPacking(std::string name) : name_(std::move(name)) { CLOG(INFO) << "begin " << name_; }

LoggerPacking::~LoggerPacking() { CLOG(INFO) << "end " << name_; }

}  // namespace Slidara
