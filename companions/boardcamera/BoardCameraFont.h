#pragma once

#include <QFont>

// The board camera windows' font, "微软雅黑" (which start-up maps to the installed CJK face; without
// it Qt takes its default), at `points`.
QFont BoardCameraFont(int points, bool bold = false);
