#include "phone/link/dispatch/PhoneFeature.h"

#include "phone/link/network/NetworkPhoneLink.h"

PhoneLink& PhoneFeature::Phone() const {
  PhoneLink* link = link_.load();
  return link != nullptr ? *link : *NetworkPhoneLink::Instance();
}
