#pragma once

#include "update/client/VeskUpdateClient.h"

// The update client library's calls as the update manager makes them. The manager reaches the
// library only through this table, so a test can put a fake library in its place.
struct VeskUpdateClientApi {
  int (*Initialize)();
  int (*UnInitialize)();
  VU_UpdateInfo* (*UpdateInfoNew)();
  int (*UpdateInfoDestory)(VU_UpdateInfo* info);
  int (*UpdateInfoSetAppName)(VU_UpdateInfo* info, const char* name);
  int (*UpdateInfoSetAppKey)(VU_UpdateInfo* info, const char* key);
  int (*UpdateInfoSetVersion)(VU_UpdateInfo* info, const char* version);
  int (*UpdateInfoSetUpdateType)(VU_UpdateInfo* info, int type);
  int (*UpdateInfoSetPlatform)(VU_UpdateInfo* info, const char* platform);
  int (*UpdateInfoSetInstallDirectory)(VU_UpdateInfo* info, const char* directory);
  VU_Context* (*ContextNew)(const char* appKey);
  int (*ContextDestroy)(VU_Context* context);
  int (*RequestUpdateInfo)(VU_Context* context, VU_UpdateInfo* info, char* path, int* packageType, char* version);
  // Wakes the requests waiting on `context`; null while the library cannot.
  int (*CancelUpdate)(VU_Context* context);
  // Whether the last request got the service's answer; null while the library cannot tell.
  int (*RequestAnswered)(VU_Context* context);

  // The table in use: the library's own unless a test replaced it. Any thread.
  static const VeskUpdateClientApi& Current();
  // Tests only: `api` (which must outlive its use) stands in for the library; null restores it.
  static void SetForTesting(const VeskUpdateClientApi* api);
};
