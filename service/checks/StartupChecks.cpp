#include "service/checks/StartupChecks.h"

#include "platform/log/Log.h"

void StartupChecks::CheckFirewallException() { CLOG(INFO) << "not available"; }

void StartupChecks::DeepFreezeAnalytics() { CLOG(INFO) << "not available"; }

void StartupChecks::LieBaoWiFiAnalytics() { CLOG(INFO) << "not available"; }
