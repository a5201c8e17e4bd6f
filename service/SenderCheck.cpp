#include "service/SenderCheck.h"

#include "platform/shellexec/DesktopUser.h"

bool SenderCheck::IsTrustedSender(uid_t sender) { return platform::DesktopUser::IsTrusted(sender); }
