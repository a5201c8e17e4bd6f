#include "core/ipc/Log.h"

#include "core/ipc/NoLog.h"
#include "core/ipc/SimpleLog.h"

std::unique_ptr<Log> CreateLogByType(const std::wstring& type, const std::string& folder) {
  if (type == L"SimpleLog") {
    return std::make_unique<SimpleLog>(folder);
  }
  return std::make_unique<NoLog>();
}
