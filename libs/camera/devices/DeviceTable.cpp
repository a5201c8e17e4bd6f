#include "libs/camera/devices/DeviceTable.h"

#include "libs/camera/RecordText.h"

DeviceTable& DeviceTable::Instance() {
  static DeviceTable table;
  return table;
}

DeviceTable::Slot* DeviceTable::Find(const std::string& path) {
  for (Slot& slot : slots_) {
    if (slot.inUse && RecordText::Read(slot.record.devicePath) == path) return &slot;
  }
  return nullptr;
}

DeviceTable::Slot* DeviceTable::Find(const DeviceRecord* device) {
  return device == nullptr ? nullptr : Find(RecordText::Read(device->devicePath));
}

DeviceTable::Slot* DeviceTable::Free() {
  for (Slot& slot : slots_) {
    if (!slot.inUse) return &slot;
  }
  return nullptr;
}

void DeviceTable::Clear(Slot& slot) { slot = Slot(); }

void DeviceTable::ClearAll() {
  for (Slot& slot : slots_) Clear(slot);
}
