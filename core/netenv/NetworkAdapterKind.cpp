#include "core/netenv/NetworkAdapterKind.h"

bool IsEthernetAdapter(const platform::Adapter& adapter) {
  return !adapter.wireless && adapter.hardwareAddress.size() == 6;
}

bool IsPhysicalAdapter(const platform::Adapter& adapter) { return adapter.physical; }
