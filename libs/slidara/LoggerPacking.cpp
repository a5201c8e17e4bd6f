#include "libs/slidara/LoggerPacking.h"

#include "platform/log/Log.h"

namespace Slidara {

// At verbose level 1: the program asks some exports every second while a show runs (the view
// state for a black screen), and what it asks and does is logged where it acts on the answers.
LoggerPacking::LoggerPacking(std::string name) : name_(std::move(name)) { VLOG(1) << "Slidara begin " << name_; }

LoggerPacking::~LoggerPacking() { VLOG(1) << "Slidara end " << name_; }

}  // namespace Slidara
