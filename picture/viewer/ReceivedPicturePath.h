#pragma once

#include <string>

// The path in the connected phone's receive folder that the phone's file name `name` stands for:
// the name made plain as the file transfer stores it, then joined onto the folder. Empty when the
// name would leave the folder. Whether the file exists is not asked. Any thread.
std::wstring ReceivedPicturePath(const std::string& name);
