#include "ui/gui/DropDownListForm.h"

#include "platform/MessageSink.h"
#include "ui/DropDownList.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QPointer<TDropDownListForm> GDropDownListForm;

// A panel that takes space at the bottom of the screen shows as the gap
// between the screen and its available area.
TTaskBarPlace TaskBarOf(const QScreen* Screen)
{
  TTaskBarPlace place;
  if (Screen == nullptr) {
    return place;
  }
  const QRect full = Screen->geometry();
  const QRect available = Screen->availableGeometry();
  const int gap = (full.top() + full.height()) - (available.top() + available.height());
  if (gap > 0) {
    place.Found = true;
    place.Top = available.top() + available.height() - full.top();
    place.Height = gap;
  }
  return place;
}

bool IsEnterKey(const QKeyEvent* Event)
{
  return Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
}

}  // namespace

TDropDownListForm* DropDownListForm()
{
  return GDropDownListForm.data();
}

TDropDownListForm::TDropDownListForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("DropDownListForm"));
  GDropDownListForm = this;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  DropDownListBox = new QListWidget(this);
  DropDownListBox->setObjectName(QStringLiteral("DropDownListBox"));
  DropDownListBox->installEventFilter(this);
  layout->addWidget(DropDownListBox);
  connect(DropDownListBox, &QListWidget::itemDoubleClicked, this, [this]() { SetModalResult(idOK); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
    if (State != Qt::ApplicationActive) {
      Deactivated();
    }
  });
}

TDropDownListForm::~TDropDownListForm() = default;

void TDropDownListForm::SetModalResult(int Result)
{
  // Closing after OK deactivates the window; that must not become a cancel.
  if (Result == idOK) {
    FCancelOnDeactivate = false;
  }
  if (FModalResult == 0) {
    FModalResult = Result;
  }
  if (FLoop != nullptr) {
    FLoop->quit();
  }
}

void TDropDownListForm::Deactivated()
{
  if (FCancelOnDeactivate) {
    SetModalResult(idCancel);
  }
}

int TDropDownListForm::ShowAndWaitModulResult()
{
  FModalResult = 0;
  show();
  activateWindow();
  raise();
  DropDownListBox->setFocus();
  if (FModalResult == 0) {
    QEventLoop loop;
    FLoop = &loop;
    loop.exec();
    FLoop = nullptr;
  }
  FCancelOnDeactivate = false;
  close();
  return FModalResult;
}

bool TDropDownListForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == DropDownListBox && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (IsEnterKey(key)) {
      SetModalResult(idOK);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      SetModalResult(idCancel);
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TDropDownListForm::keyPressEvent(QKeyEvent* Event)
{
  if (IsEnterKey(Event)) {
    SetModalResult(idOK);
  } else if (Event->key() == Qt::Key_Escape) {
    SetModalResult(idCancel);
  } else {
    QWidget::keyPressEvent(Event);
  }
}

void TDropDownListForm::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::ActivationChange) {
    // Only a window that was active can lose the activation.
    if (isActiveWindow()) {
      FWasActive = true;
    } else if (FWasActive) {
      Deactivated();
    }
  }
  QWidget::changeEvent(Event);
}

void ShowDropDownList(const QRect& FieldRect, int Height, const QString& CurrentText, const QStringList* Items,
                      QString& Result)
{
  const QStringList items = Items != nullptr ? *Items : QStringList();
  auto* form = new TDropDownListForm();
  form->DropDownListBox->addItems(items);
  form->DropDownListBox->setCurrentRow(DropDownListInitialIndex(items, CurrentText));
  QScreen* screen = QGuiApplication::screenAt(FieldRect.center());
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  const int screenHeight = screen != nullptr ? screen->geometry().height() : 0;
  // The placement works in the coordinates of the field's screen.
  const int screenTop = screen != nullptr ? screen->geometry().top() : 0;
  const int top =
      screenTop + DropDownListTop(FieldRect.translated(0, -screenTop), Height, screenHeight, TaskBarOf(screen));
  form->setGeometry(FieldRect.left(), top, FieldRect.width(), Height);
  const bool ok = form->ShowAndWaitModulResult() == idOK;
  Result = DropDownListResult(ok, items, form->DropDownListBox->currentRow(), CurrentText);
  delete form;
}
