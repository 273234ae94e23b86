/*
 * Gives long loads and merges a small tool window whose text is repainted from inside the caller's
 * own loop.
 */
#include "countrytable/gui/ZagrUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TZagrForm::TZagrForm(QWidget* Parent) : QWidget(Parent, Qt::Tool)
{
  setObjectName(QStringLiteral("ZagrForm"));
  setWindowTitle(QStringLiteral("Country editor"));
  auto* layout = new QVBoxLayout(this);
  ZagrPanel = new QLabel(this);
  ZagrPanel->setObjectName(QStringLiteral("ZagrPanel"));
  ZagrPanel->setFrameShape(QFrame::Panel);
  ZagrPanel->setMinimumWidth(360);
  NewCountryMemo = new QPlainTextEdit(this);
  NewCountryMemo->setObjectName(QStringLiteral("NewCountryMemo"));
  NewCountryMemo->setReadOnly(true);
  NewCountryMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  NewCountryMemo->hide();
  layout->addWidget(ZagrPanel);
  layout->addWidget(NewCountryMemo);
}

void TZagrForm::SetProgress(const QString& Text)
{
  static QElapsedTimer shown;
  // Early texts are dropped, not queued: of calls at 0, 40 and 110 ms, the first and third are
  // shown.
  if (shown.isValid() && shown.elapsed() < 100) {
    return;
  }
  shown.start();
  ZagrPanel->setText(Text);
  // Excluded input is not lost; Qt delivers it once normal event processing resumes.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
