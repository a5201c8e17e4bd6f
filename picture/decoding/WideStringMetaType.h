#pragma once

#include <QMetaType>

#include <string>

// Paths travel as std::wstring through the picture controllers' queued signals.
Q_DECLARE_METATYPE(std::wstring)
