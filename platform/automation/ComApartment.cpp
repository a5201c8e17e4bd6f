#include "platform/automation/ComApartment.h"

#include "platform/automation/HResult.h"

namespace platform::automation {

namespace {

struct ThreadApartment {
  int count = 0;
  bool multithreaded = false;
};

thread_local ThreadApartment tApartment;

}  // namespace

int32_t ComApartment::Initialize(bool multithreaded) {
  if (tApartment.count > 0) {
    if (tApartment.multithreaded != multithreaded) return hresult::kChangedMode;
    ++tApartment.count;
    return hresult::kFalse;
  }
  tApartment.multithreaded = multithreaded;
  tApartment.count = 1;
  return hresult::kOk;
}

void ComApartment::Uninitialize() {
  if (tApartment.count > 0) --tApartment.count;
}

}  // namespace platform::automation
