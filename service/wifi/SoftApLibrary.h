#pragma once

#include <string>

// The soft access point library's calls. Not available yet: each call is logged and fails with -1
// (0 would mean success), and no stop is ever reported. Any thread.
using SoftApStoppedCallback = void (*)();

int CS_AP_Init(std::string logFolder);
int CS_AP_RegisterSoftAPCallBack(SoftApStoppedCallback callback);
int CS_AP_EnableDHCPServer();
int CS_AP_EnableICS();
int CS_AP_DisableICS();
// The password never reaches a log.
int CS_AP_Run(std::string ssid, std::string password);
int CS_AP_Stop();
int CS_AP_UnInit();
