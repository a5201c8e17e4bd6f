#pragma once

#include <QString>

// The stored computer name and connection password as the main panel and the forms show them.
// Any thread that may read the settings; the translation needs the application.

// The stored "DeviceName" without any space.
QString GetDisplayComputerName();
// The stored "Password" without any space; the translated "No Password" when that is empty.
QString GetDisplayPassword();
