#include "phone/link/dispatch/PhoneFeature.h"

#include "phone/link/network/NoPhoneLink.h"

PhoneLink& PhoneFeature::Phone() const {
  PhoneLink* link = link_.load();
  return link != nullptr ? *link : NoPhoneLink::Instance();
}
