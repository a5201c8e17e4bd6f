// The command port's thread test sends no update command: the update hand-off, which needs the
// whole core, stays out of that program and answers as if no package were waiting.
#include "service/update/ServiceUpdate.h"

void ServiceUpdate::UpdateChecking() {}

void ServiceUpdate::UpdateCheckEnd() {}

bool ServiceUpdate::HandleStep() { return false; }
