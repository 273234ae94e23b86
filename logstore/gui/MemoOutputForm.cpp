/*
 * Collects lines of output in one shared read-only window that can be saved as text. OutputWindow
 * creates and shows it on first use, and callers then append with AddLine. Closing the window
 * deletes it together with its lines, so the next OutputWindow call starts an empty one.
 */
#include "logstore/gui/MemoOutputForm.h"

#include "Utils/MessageBox.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

QPointer<TMemoOutputForm>& TheOutputWindow()
{
  // QPointer turns null by itself when the window is deleted, which is how both functions below
  // notice that it was closed.
  static QPointer<TMemoOutputForm> window;
  return window;
}

}  // namespace

TMemoOutputForm::TMemoOutputForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("MemoOutputForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  OutputMemo = new QPlainTextEdit(this);
  OutputMemo->setObjectName(QStringLiteral("OutputMemo"));
  OutputMemo->setReadOnly(true);
  OutputMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  OutputMemo->setFont(QFont(QStringLiteral("Monospace")));
  layout->addWidget(OutputMemo, 1);
  auto* buttons = new QHBoxLayout();
  SaveButton = new QPushButton(QStringLiteral("Save to file"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  buttons->addStretch(1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  connect(SaveButton, &QPushButton::clicked, this, &TMemoOutputForm::SaveButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  resize(560, 360);
}

void TMemoOutputForm::AddLine(const QString& Line)
{
  OutputMemo->appendPlainText(Line);
}

// An empty memo still gives one empty string, so saving it writes a single line end.
QStringList TMemoOutputForm::Lines() const
{
  return OutputMemo->toPlainText().split(QLatin1Char('\n'));
}

bool TMemoOutputForm::SaveToFile(const QString& FileName) const
{
  QSaveFile file(FileName);
  const QByteArray text = Lines().join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
  // QSaveFile replaces the target only in commit, so a failed or short write leaves an existing
  // file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    MSG(QStringLiteral("Can not write file ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

void TMemoOutputForm::SaveButtonClick()
{
  const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save to file"), QString(),
                                                    QStringLiteral("Text files (*.txt);;All files (*)"));
  if (!file.isEmpty()) {
    SaveToFile(file);
  }
}

// Caption counts only when a window is created; one already open keeps its title.
TMemoOutputForm* OutputWindow(const QString& Caption)
{
  QPointer<TMemoOutputForm>& window = TheOutputWindow();
  if (!window) {
    window = new TMemoOutputForm();
    window->setWindowTitle(Caption);
    window->show();
  }
  return window;
}

// Never creates a window; returns null when none is open.
TMemoOutputForm* OpenOutputWindow()
{
  return TheOutputWindow();
}
