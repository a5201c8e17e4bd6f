#pragma once

#include <string>

// A new random (version 4) UUID in its 36-character text form with lower-case hexadecimal digits,
// e.g. "0f8fad5b-d9cb-469f-a165-70867728950e"; empty when the system has no entropy to give. Any
// thread.
std::wstring CreateUuidString();
