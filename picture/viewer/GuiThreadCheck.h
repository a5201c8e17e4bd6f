#pragma once

// Logs "WindowTemplate::AbortNotInLoopThread" under `function` when called off the application's
// (GUI) thread, and carries on: the picture windows are only meant to be touched there.
void AssertInGUIThread(const char* function);
