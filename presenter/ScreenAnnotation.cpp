#include "presenter/ScreenAnnotation.h"

#include "platform/log/Log.h"

ScreenAnnotation::ScreenAnnotation() { CLOG(WARNING) << "not available"; }
