#pragma once

#include <QRect>
#include <QSize>

#include "platform/geometry/Rect.h"

// Conversions between Qt's device-independent coordinates and physical pixels. Safe from any
// thread once the application object exists.

// The primary screen's device pixel ratio, read once per process (later changes are not seen);
// 1 while there is no screen to ask.
double GetDevicePixelRatio();

// `rect` in physical pixels; each edge is truncated toward zero.
RECT ScaleRectByDevicePixelRatio(const QRect& rect);

// Width and height times `factor`, rounded to the nearest integer as Qt rounds (qRound).
QSize ScaleSize(const QSize& size, double factor);

// The primary screen's horizontal logical DPI divided by 96, read once; 1 while there is no screen.
double GetDpiScale();
