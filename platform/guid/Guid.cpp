#include "platform/guid/Guid.h"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid.hpp>

namespace platform {

Guid Guid::FromName(const std::string& name) {
  // Our own namespace for Corvane's name-based identifiers.
  static const boost::uuids::uuid kNamespace = {{0x6b, 0x2f, 0x7e, 0x10, 0x4c, 0x3a, 0x4f, 0x52, 0x9d, 0x61, 0x0e,
                                                 0x8a, 0x35, 0xc4, 0x21, 0x97}};
  const boost::uuids::uuid id = boost::uuids::name_generator_sha1(kNamespace)(name);
  Guid guid;
  guid.data1 = (uint32_t{id.data[0]} << 24) | (uint32_t{id.data[1]} << 16) | (uint32_t{id.data[2]} << 8) | id.data[3];
  guid.data2 = static_cast<uint16_t>((id.data[4] << 8) | id.data[5]);
  guid.data3 = static_cast<uint16_t>((id.data[6] << 8) | id.data[7]);
  for (size_t i = 0; i < 8; ++i) {
    guid.data4[i] = id.data[8 + i];
  }
  return guid;
}

}  // namespace platform
