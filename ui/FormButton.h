#pragma once

#include <QPushButton>
#include <QString>

// A dialog form's push button in the normal look of the global style sheet, at least 88 x 24.
QPushButton* MakeFormButton(const QString& objectName, const QString& text, QWidget* parent);
