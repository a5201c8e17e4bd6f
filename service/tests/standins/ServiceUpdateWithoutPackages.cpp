// For the thread and fuzz programs, which build the command handling without the whole core: the
// update hand-off answers as if no package were waiting, so no input ends those programs.
#include "service/update/ServiceUpdate.h"

void ServiceUpdate::UpdateChecking() {}

void ServiceUpdate::UpdateCheckEnd() {}

bool ServiceUpdate::HandleStep() { return false; }
