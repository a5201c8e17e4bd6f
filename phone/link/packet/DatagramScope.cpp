#include "phone/link/packet/DatagramScope.h"

namespace {

thread_local bool carriesDatagram = false;

}  // namespace

DatagramScope::DatagramScope(bool datagram) : before_(carriesDatagram) { carriesDatagram = before_ || datagram; }

DatagramScope::~DatagramScope() { carriesDatagram = before_; }

bool DatagramScope::Active() { return carriesDatagram; }
