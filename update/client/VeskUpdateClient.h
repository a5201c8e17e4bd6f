#pragma once

// The update client library: an application's link to the local update service. Handles are
// opaque; every call may come from any thread, one call per handle at a time.

#define VESKUPDATE_API extern "C" __attribute__((visibility("default")))

typedef struct VU_Context VU_Context;
typedef struct VU_UpdateInfo VU_UpdateInfo;

// 0 on success, -1 on failure.
VESKUPDATE_API int VU_Initialize(void);
VESKUPDATE_API int VU_UnInitialize(void);

// A new, empty update-request record; null on failure.
VESKUPDATE_API VU_UpdateInfo* VU_UpdateInfoNew(void);
// -1 for a null handle, else 0.
VESKUPDATE_API int VU_UpdateInfoDestory(VU_UpdateInfo* info);
// The setters return -1 for a null handle or text, else 0. Texts are UTF-8.
VESKUPDATE_API int VU_UpdateInfoSetAppName(VU_UpdateInfo* info, const char* name);
VESKUPDATE_API int VU_UpdateInfoSetAppKey(VU_UpdateInfo* info, const char* key);
VESKUPDATE_API int VU_UpdateInfoSetVersion(VU_UpdateInfo* info, const char* version);
VESKUPDATE_API int VU_UpdateInfoSetUpdateType(VU_UpdateInfo* info, int type);
VESKUPDATE_API int VU_UpdateInfoSetPlatform(VU_UpdateInfo* info, const char* platform);
VESKUPDATE_API int VU_UpdateInfoSetInstallDirectory(VU_UpdateInfo* info, const char* directory);

// A context connected to the local update service for the application key; null when it cannot
// connect.
VESKUPDATE_API VU_Context* VU_ContextNew(const char* appKey);
// -1 for a null handle, else 0.
VESKUPDATE_API int VU_ContextDestroy(VU_Context* context);

// Asks the update service for the application's update and waits for its answer. 1 when an update
// exists: the package's full path goes to `path` (260 bytes) and its type to `packageType` (1 full,
// 2 delta), its version to `version`, each when not null. 0 when there is none, no answer came in
// time, or the context or the record is null.
VESKUPDATE_API int VU_RequestUpdateInfo(VU_Context* context, VU_UpdateInfo* info, char* path, int* packageType,
                                        char* version);
