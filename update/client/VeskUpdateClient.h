#pragma once

// The update client library: an application's link to the local update service. Handles are
// opaque; every call may come from any thread, one call per handle at a time, except that
// VU_CancelUpdate may come while another thread waits in a call on the same context.
// Plain C, so that a program in either language links it.

#ifdef __cplusplus
#define VESKUPDATE_API extern "C" __attribute__((visibility("default")))
#else
#define VESKUPDATE_API __attribute__((visibility("default")))
#endif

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

// A context connected to the local update service (127.0.0.1:39172) for the application key; null
// when it cannot connect within a second, or when the listener there belongs to neither root nor
// this user.
VESKUPDATE_API VU_Context* VU_ContextNew(const char* appKey);
// The same for a service at ip:port; the owner check applies to loopback addresses.
VESKUPDATE_API VU_Context* VU_ContextNewWithIpPort(const char* appKey, const char* ip, int port);
// -1 for a null handle, else 0. No call may wait on the context any more.
VESKUPDATE_API int VU_ContextDestroy(VU_Context* context);

// Asks the update service for the application's update and waits (up to 100 s) for its answer. 1
// when an update exists (a forced one too): the package's full path goes to `path` (260 bytes) and
// its type to `packageType` (1 full, 2 delta), its version to `version` (260 bytes), each when not
// null and the answer carries it. 0 when there is none, no answer came, the call was cancelled, the
// answer did not fit the buffers or the context or the record is null.
VESKUPDATE_API int VU_RequestUpdateInfo(VU_Context* context, VU_UpdateInfo* info, char* path, int* packageType,
                                        char* version);

// 1 when the last VU_RequestUpdateInfo on the context got the service's answer (an update or
// none); 0 when it did not (not sent, no answer in time, cancelled, connection lost) or for a null
// context. Lets a caller tell "no update" from "could not ask".
VESKUPDATE_API int VU_RequestAnswered(VU_Context* context);

// Asks the service to install the update it reported. -1 for a null context; 1 when the service
// confirmed, else 0 (declined, cancelled or no answer within 10 s).
VESKUPDATE_API int VU_DoUpdate(VU_Context* context);

// Ends the call that waits on the context at once; that call returns 0. 1, or 0 for a null context.
VESKUPDATE_API int VU_CancelUpdate(VU_Context* context);
