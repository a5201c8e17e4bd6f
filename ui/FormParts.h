#pragma once

#include <QMargins>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Parts shared by the dialog bodies' forms. GUI thread only.

// Fills `form` with a dark panel and returns the panel's vertical layout with `margins`.
QVBoxLayout* AddDarkPanel(QWidget* form, const QMargins& margins);

// The body text: light grey, 14 px, shown as plain text.
QLabel* MakeFormText(const QString& objectName, const QString& text, QWidget* parent);

// A push button in the normal look of the global style sheet, at least 88 x 24.
QPushButton* MakeFormButton(const QString& objectName, const QString& text, QWidget* parent);
