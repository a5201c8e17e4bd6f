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

// The same, word-wrapped.
QLabel* MakeWrappedFormText(const QString& objectName, const QString& text, QWidget* parent);

// The three lines of a hotspot failure (labelErrorTip, labelFirst, labelSecond), each made by
// `makeText`, then a right-aligned OK button (okButton), which it returns. `texts` holds the lines
// and the button's text, all translated in `context` (the caller marks them for lupdate).
using FormTextMaker = QLabel* (*)(const QString& objectName, const QString& text, QWidget* parent);
QPushButton* AddFailureLinesAndOk(QVBoxLayout* layout, const char* context, const char* const (&texts)[4],
                                  FormTextMaker makeText);

// A push button in the normal look of the global style sheet, at least 88 x 24.
QPushButton* MakeFormButton(const QString& objectName, const QString& text, QWidget* parent);
