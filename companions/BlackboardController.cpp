#include "companions/BlackboardController.h"

#include "platform/log/Log.h"

BlackboardController::BlackboardController() { CLOG(WARNING) << "not available"; }
