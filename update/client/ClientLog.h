#pragma once

#include "platform/log/Log.h"

// The library's log lines: the qualified function name, " >> ", then the text.
#define VULOG(severity) CLOG(severity) << ">> "
