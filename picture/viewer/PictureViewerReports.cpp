#include "picture/viewer/PictureViewerReports.h"

#include "core/notify/Singleton.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"

namespace {

PictureViewerProtocolHandler* Reporter() { return Singleton<PictureViewerProtocolHandler>::Instance(); }

}  // namespace

void ReportAnnotationEnabledToPhone(int type, bool enable) { Reporter()->SendAnnotationEnabled(type, enable); }

void ReportAnnotationClearedToPhone() { Reporter()->SendAnnotationCleared(); }

void ReportPenColorToPhone(int color) { Reporter()->SendPenColor(color); }

void ReportUndoStepToPhone(int step) { Reporter()->SendUndoStep(step); }

void ReportViewerClosedToPhone(int type) { Reporter()->SendViewerClosed(type); }

void ReportHistoryPositionToPhone(unsigned position, bool result) { Reporter()->SendHistoryPosition(position, result); }

void ReportMagnifyToPhone(int type, float ratio, int x, int y) { Reporter()->SendMagnify(type, ratio, x, y); }

void ReportFullPictureOpenedToPhone(unsigned position) { Reporter()->SendFullPictureOpened(position); }

void ReportPageToPhone(unsigned position) { Reporter()->SendPage(position); }

void ReportRotationToPhone(unsigned position, int angle) { Reporter()->SendRotation(position, angle); }

void ReportPenDownToPhone(int kind, int x, int y) { Reporter()->SendPenDown(kind, x, y); }

void ReportPenMoveToPhone(int kind, int x, int y) { Reporter()->SendPenMove(kind, x, y); }

void ReportPenUpToPhone(int kind, int x, int y) { Reporter()->SendPenUp(kind, x, y); }
