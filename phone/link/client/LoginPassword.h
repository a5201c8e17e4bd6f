#pragma once

#include <string>

// True when the phone's password (UTF-8 from the login) equals the connection password exactly:
// letter case and blanks count. The comparison takes the same time wherever the texts differ.
bool PasswordMatches(const std::wstring& expected, const std::string& givenUtf8);
