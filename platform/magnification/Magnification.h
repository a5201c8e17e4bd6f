#pragma once

// The full-screen magnification library's entry points, as the program looks them up by name.
// MagInitialize picks how the screen is enlarged: the desktop shell's own magnifier where one
// offers itself on the session bus (GNOME Shell's), else our zoom window on the X display
// (Composite, XRender, Damage and Shape); it fails when neither can be had. The log says which is
// in use. For tests each call is also appended as a line to the file named by
// CORVANE_MAGNIFIER_RECORD ("MagInitialize", "MagUninitialize",
// "MagSetFullscreenTransform <factor> <x> <y>", with " failed" after one that failed). Calls are
// serialised.
extern "C" {

// 1 on success.
int MagInitialize();
int MagUninitialize();
// Shows the screen part whose top-left corner is (xOffset, yOffset) enlarged `magnification`
// times; a factor of 1 shows the screen as it is. Fails (0) while not initialised, for a factor
// that is not finite, below 1 or above 4096, and when the screen could not be shown enlarged.
int MagSetFullscreenTransform(float magnification, int xOffset, int yOffset);
}
