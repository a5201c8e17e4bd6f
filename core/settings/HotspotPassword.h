#pragma once

#include <string>

// A new hotspot password: eight decimal digits drawn from the system's cryptographic random
// source. Empty only when that source fails. Any thread may call it.
std::string GenerateHotspotPassword();

// A stored hotspot password made usable: blanks removed, then padded on the left with "0" to
// eight characters.
std::string NormalizeHotspotPassword(const std::string& stored);
