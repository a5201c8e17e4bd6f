#include "core/net/ServiceEndpoint.h"

#include "platform/shellexec/DesktopUser.h"

std::string ServiceEndpoint::Path() { return platform::DesktopUser::RuntimeFolder() + "/CorvaneService.sock"; }
