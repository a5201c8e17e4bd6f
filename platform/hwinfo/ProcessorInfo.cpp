#include "platform/hwinfo/ProcessorInfo.h"

#include <cstdio>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {
namespace {

std::mutex& ProcessorReaderMutex() {
  static std::mutex mutex;
  return mutex;
}

ProcessorInfo::Reader& ProcessorTestReader() {
  static ProcessorInfo::Reader reader;
  return reader;
}

bool ReadCpuidSignature(std::string& id) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    return false;
  }
  char text[17];
  std::snprintf(text, sizeof(text), "%08X%08X", edx, eax);
  id = text;
  return true;
#else
  return false;  // no CPUID on this architecture
#endif
}

}  // namespace

bool ProcessorInfo::ReadProcessorId(std::string& id) {
  id.clear();
  Reader reader;
  {
    std::lock_guard<std::mutex> lock(ProcessorReaderMutex());
    reader = ProcessorTestReader();
  }
  const bool found = reader ? reader(id) : ReadCpuidSignature(id);
  if (!found) {
    id.clear();
  }
  return found;
}

void ProcessorInfo::SetReader(Reader reader) {
  std::lock_guard<std::mutex> lock(ProcessorReaderMutex());
  ProcessorTestReader() = std::move(reader);
}

}  // namespace platform
