#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Parts of the first-run guide's overlay pages. GUI thread only.

// The page title: 18 px, rgb(223, 224, 224).
QLabel* MakeGuideTitle(const QString& objectName, const QString& text, QWidget* parent);
// An explanation: 14 px, rgb(148, 149, 150), word-wrapped; rich text only where `rich` is set (our
// own fixed texts).
QLabel* MakeGuideText(const QString& objectName, const QString& text, QWidget* parent, bool rich = false);
// The same as plain text, in the shape AddFailureLinesAndOk (FormParts.h) takes.
QLabel* MakeGuideLine(const QString& objectName, const QString& text, QWidget* parent);
// The guide's borderless Cancel button.
QPushButton* MakeGuideCancelButton(const QString& text, QWidget* parent);
