#pragma once

// The full-screen magnification library's entry points, as the program looks them up by name.
// Linux has no system-wide full-screen transform: this library keeps the transform it is given,
// logs every call and, for tests, appends each call as a line to the file named by
// CORVANE_MAGNIFIER_RECORD ("MagInitialize", "MagUninitialize",
// "MagSetFullscreenTransform <factor> <x> <y>", with " failed" after a refused one). It draws
// nothing. Calls are serialised.
extern "C" {

// 1 on success.
int MagInitialize();
int MagUninitialize();
// Fails (0) while not initialised and for a factor below 1 or not finite.
int MagSetFullscreenTransform(float magnification, int xOffset, int yOffset);
}
