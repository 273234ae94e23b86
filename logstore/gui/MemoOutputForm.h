#pragma once
// `TMemoOutputForm`, the text output window of the log tools: a read-only
// text area, "Save to file" and "Close". It is not modal and frees itself
// when closed; the program-wide one of OutputWindow is then gone, so the
// next caller gets a new window. Main thread only.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TMemoOutputForm : public QDialog {
public:
  explicit TMemoOutputForm(QWidget* Parent = nullptr);

  QPlainTextEdit* OutputMemo;
  QPushButton* SaveButton;
  QPushButton* CloseButton;

  void AddLine(const QString& Line);
  QStringList Lines() const;
  // Writes the lines as a text file (CR LF line ends); false after a message
  // when it could not be written.
  bool SaveToFile(const QString& FileName) const;

private:
  void SaveButtonClick();
};

// The open output window, or a new one with Caption shown on first use.
TMemoOutputForm* OutputWindow(const QString& Caption);
// The open output window; null when there is none.
TMemoOutputForm* OpenOutputWindow();
