#pragma once

// What the teacher does in a picture window on the PC, told to the phone through the picture
// viewer handler (PictureViewerProtocolHandler). Fire and forget: nothing waits for the network.
// Mostly the GUI thread; any thread.

void ReportAnnotationEnabledToPhone(int type, bool enable);
void ReportAnnotationClearedToPhone();
// `color` 0xAARRGGBB.
void ReportPenColorToPhone(int color);
void ReportUndoStepToPhone(int step);
void ReportViewerClosedToPhone(int type);
void ReportHistoryPositionToPhone(unsigned position, bool result);
void ReportMagnifyToPhone(int type, float ratio, int x, int y);
void ReportFullPictureOpenedToPhone(unsigned position);
void ReportPageToPhone(unsigned position);
void ReportRotationToPhone(unsigned position, int angle);
// The PC's pen on a picture: kind 1 on the multi-picture page, 2 on the full-picture view; x and y
// 0-65535 across the shown picture.
void ReportPenDownToPhone(int kind, int x, int y);
void ReportPenMoveToPhone(int kind, int x, int y);
void ReportPenUpToPhone(int kind, int x, int y);
