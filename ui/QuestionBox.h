#pragma once

#include <QString>
#include <QWidget>

// The body of a question box: a text with Cancel and OK. GUI thread only.
class QuestionBox : public QWidget {
  Q_OBJECT

 public:
  QuestionBox(const QString& text, QWidget* parent);

 signals:
  void okClicked();
  void cancleClicked();
};

// Shows `text` with OK and Cancel in a modal message box; 1 when OK was pressed, 0 when Cancel or
// the box's close button was.
int ShowQuestionBox(const QString& title, const QString& text, QWidget* parent);
