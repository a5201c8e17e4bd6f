#pragma once

#include <string>

// The folder name under the receive folder for a phone's id: the id itself when it is a plain
// name (1 to 64 letters, digits, '-' or '_'), otherwise a hexadecimal digest of it, so an id
// from the phone can never leave the receive folder.
std::string ClientFolderName(const std::string& clientGuid);
