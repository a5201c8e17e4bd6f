#pragma once

#include <glog/logging.h>

#include <string>

namespace platform {

// "Class::Method" out of a compiler's pretty function text, for log lines.
std::string QualifiedFunctionName(const char* prettyFunction);

}  // namespace platform

// A glog line that starts with the qualified name of the calling function:
//   CLOG(INFO) << "begin";   ->   "... ClientController::ClientConnect begin"
#define CLOG(severity) LOG(severity) << ::platform::QualifiedFunctionName(__PRETTY_FUNCTION__) << " "
