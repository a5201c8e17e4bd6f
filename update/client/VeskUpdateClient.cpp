// The library's body comes with the update client; until then every call says so and fails.
#include "update/client/VeskUpdateClient.h"

#include "platform/log/Log.h"

int VU_Initialize(void) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UnInitialize(void) {
  CLOG(WARNING) << "not available";
  return -1;
}

VU_UpdateInfo* VU_UpdateInfoNew(void) {
  CLOG(WARNING) << "not available";
  return nullptr;
}

int VU_UpdateInfoDestory(VU_UpdateInfo*) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UpdateInfoSetAppName(VU_UpdateInfo*, const char*) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UpdateInfoSetAppKey(VU_UpdateInfo*, const char*) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UpdateInfoSetVersion(VU_UpdateInfo*, const char*) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UpdateInfoSetUpdateType(VU_UpdateInfo*, int) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UpdateInfoSetPlatform(VU_UpdateInfo*, const char*) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_UpdateInfoSetInstallDirectory(VU_UpdateInfo*, const char*) {
  CLOG(WARNING) << "not available";
  return -1;
}

VU_Context* VU_ContextNew(const char*) {
  CLOG(WARNING) << "not available";
  return nullptr;
}

int VU_ContextDestroy(VU_Context*) {
  CLOG(WARNING) << "not available";
  return -1;
}

int VU_RequestUpdateInfo(VU_Context*, VU_UpdateInfo*, char*, int*, char*) {
  CLOG(WARNING) << "not available";
  return 0;
}
