#include "update/manager/VeskUpdateClientApi.h"

#include <atomic>

namespace {

const VeskUpdateClientApi kLibrary = {
    VU_Initialize,
    VU_UnInitialize,
    VU_UpdateInfoNew,
    VU_UpdateInfoDestory,
    VU_UpdateInfoSetAppName,
    VU_UpdateInfoSetAppKey,
    VU_UpdateInfoSetVersion,
    VU_UpdateInfoSetUpdateType,
    VU_UpdateInfoSetPlatform,
    VU_UpdateInfoSetInstallDirectory,
    VU_ContextNew,
    VU_ContextDestroy,
    VU_RequestUpdateInfo,
    VU_CancelUpdate,
    VU_RequestAnswered,
};

std::atomic<const VeskUpdateClientApi*> current{&kLibrary};

}  // namespace

const VeskUpdateClientApi& VeskUpdateClientApi::Current() { return *current.load(std::memory_order_acquire); }

void VeskUpdateClientApi::SetForTesting(const VeskUpdateClientApi* api) {
  current.store(api != nullptr ? api : &kLibrary, std::memory_order_release);
}
