#include "core/gui/UIController.h"

void UIController::EmitClientConnect() { emit clientConnect(); }

void UIController::EmitClientDisconnect(bool bPopupMsg) { emit clientDisconnect(bPopupMsg); }
