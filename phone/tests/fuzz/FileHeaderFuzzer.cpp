// libFuzzer target: the header that opens a TCP 7992 connection, read as the file data server and
// the transfer read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/json/JsonMembers.h"
#include "phone/features/fileaction/FileDataHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The header's length travels in two bytes.
  if (size > 0xFFFF) {
    return 0;
  }
  const Json::Value header = FileDataHeader::Read(std::string(reinterpret_cast<const char*>(data), size));
  if (!header.isObject()) {
    __builtin_trap();  // the readers rely on an object, whatever came in
  }
  FileDataHeader::Command(header);
  for (const char* name : {"filename", "transmitID", "deviceUUID"}) {
    MemberText(header, name);
  }
  for (const char* name : {"filesize", "startposition"}) {
    MemberInt64(header, name);
  }
  return 0;
}
