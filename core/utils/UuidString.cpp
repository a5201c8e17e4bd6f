#include "core/utils/UuidString.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <exception>

#include "platform/log/Log.h"

std::wstring CreateUuidString() {
  try {
    return boost::uuids::to_wstring(boost::uuids::random_generator()());
  } catch (const std::exception& e) {
    CLOG(ERROR) << "no random identifier: " << e.what();
    return std::wstring();
  }
}
