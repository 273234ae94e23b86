/*
 * Keeps a queue of calls in a list widget, which is the only place where the queue is stored.
 * Changes follow one path: Calls copies the list out, a function from ui/CallsQueue.h edits the
 * copy, and SetCalls rebuilds the list from it. Calls leave the queue by Del, by Ctrl+click or
 * through TakeCallFromQueue, which finds the window by a global pointer. Keys arrive through the
 * event filter on the list and the call edit or through keyPressEvent, and both lead to
 * HandleWindowKey.
 */
#include "ui/gui/CallsQueueForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "station/Trx.h"
#include "ui/CallsQueue.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the window is destroyed, which happens on close, so CallsQueueForm
// never returns a dangling pointer.
QPointer<TCallsQueueForm> GCallsQueueForm;

// Returns 0 when there is no radio layer or no active radio.
quint64 ActiveReceiveFreqHz()
{
  TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  return radio != nullptr ? radio->TrxFreqRx() : 0;
}

// A hidden entry counts as absent, so the focus is not sent to a field that cannot be seen.
bool FocusEntryCall()
{
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr || !entry->isVisible()) {
    return false;
  }
  entry->activateWindow();
  entry->CallEdit->setFocus();
  return true;
}

}  // namespace

TCallsQueueForm* CallsQueueForm()
{
  return GCallsQueueForm.data();
}

QString TakeCallFromQueue(const QString& CurrentCall)
{
  TCallsQueueForm* form = CallsQueueForm();
  return form != nullptr ? form->TakeNextCall(CurrentCall) : QString();
}

TCallsQueueForm::TCallsQueueForm(TQZIniFile* ViewSettings, TMainForm* Main)
    : TCaptionPanelForm(Main, Qt::Tool | Qt::WindowStaysOnTopHint), FViewSettings(ViewSettings), FMain(Main)
{
  setObjectName(QStringLiteral("CallsQueueForm"));
  setWindowTitle(QStringLiteral("Calls queue"));
  setAttribute(Qt::WA_DeleteOnClose);
  GCallsQueueForm = this;
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  CallsQueueListBox = new QListWidget(central);
  CallsQueueListBox->setObjectName(QStringLiteral("CallsQueueListBox"));
  CallsQueueListBox->installEventFilter(this);
  // The viewport needs its own filter: mouse events go to it, while key events go to the list
  // itself.
  CallsQueueListBox->viewport()->installEventFilter(this);
  layout->addWidget(CallsQueueListBox, 1);
  CallEdit = new QLineEdit(central);
  CallEdit->setObjectName(QStringLiteral("CallEdit"));
  TLatinKeyFilter::Install(CallEdit, lkmCall);
  // An upper-case edit: what is typed or pasted shows in capitals.
  connect(CallEdit, &QLineEdit::textEdited, CallEdit, [this](const QString& Text) {
    // setText moves the cursor to the end, so its place is put back. Typing "a" after "DL1" in
    // "DL1BC" leaves the cursor at 4, not at 6. setText does not emit textEdited, so the handler
    // does not call itself.
    const int cursor = CallEdit->cursorPosition();
    CallEdit->setText(Text.toUpper());
    CallEdit->setCursorPosition(cursor);
  });
  CallEdit->installEventFilter(this);
  connect(CallEdit, &QLineEdit::returnPressed, this, &TCallsQueueForm::InsertButtonClick);
  layout->addWidget(CallEdit);
  auto* buttons = new QHBoxLayout();
  InsertButton = new QPushButton(QStringLiteral("Insert call"), central);
  InsertButton->setObjectName(QStringLiteral("InsertButton"));
  connect(InsertButton, &QPushButton::clicked, this, &TCallsQueueForm::InsertButtonClick);
  CloseButton = new QPushButton(QStringLiteral("Close"), central);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(InsertButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  setCentralWidget(central);
  resize(160, 240);
  // Comes after resize, so that a stored size can replace the default one.
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});
}

TCallsQueueForm::~TCallsQueueForm()
{
  // The child widgets still exist here, as QWidget deletes them later. The settings object must
  // outlive the window.
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

QStringList TCallsQueueForm::Calls() const
{
  QStringList calls;
  for (int i = 0; i < CallsQueueListBox->count(); ++i) {
    calls.append(CallsQueueListBox->item(i)->text());
  }
  return calls;
}

void TCallsQueueForm::SetCalls(const QStringList& Calls)
{
  // Rebuilding deletes the old items along with the selection and the current row, so no item
  // pointer may be used after this call.
  CallsQueueListBox->clear();
  CallsQueueListBox->addItems(Calls);
}

void TCallsQueueForm::InsertButtonClick()
{
  QStringList calls = Calls();
  // The edit is emptied only when the call was taken; a refused text stays there to be corrected.
  if (AddCallToQueue(calls, CallEdit->text())) {
    SetCalls(calls);
    CallEdit->clear();
  }
}

void TCallsQueueForm::DeleteSelected()
{
  QStringList calls = Calls();
  // Qt keeps the current item apart from the selection, so a row that is current but no longer
  // highlighted is not deleted.
  if (CallsQueueListBox->currentItem() == nullptr || !CallsQueueListBox->currentItem()->isSelected()) {
    return;
  }
  if (DeleteQueuedCall(calls, CallsQueueListBox->currentRow())) {
    SetCalls(calls);
  }
}

void TCallsQueueForm::HandSelectedToEntry()
{
  QListWidgetItem* item = CallsQueueListBox->currentItem();
  if (item == nullptr || !item->isSelected()) {
    return;
  }
  // Copied out of the item, because SetCalls below deletes it.
  const QString call = item->text();
  ActiveCall().SetQSOEntryCallData(call, ActiveReceiveFreqHz(), true, true);
  QStringList calls = Calls();
  DeleteQueuedCall(calls, CallsQueueListBox->row(item));
  SetCalls(calls);
}

QString TCallsQueueForm::TakeNextCall(const QString& CurrentCall)
{
  QStringList calls = Calls();
  const QString next = TakeNextQueuedCall(calls, CurrentCall);
  SetCalls(calls);
  return next;
}

bool TCallsQueueForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == CallsQueueListBox && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
    // Returning true ends the key here: Del reaches neither the list nor the main form's hot keys.
    DeleteSelected();
    return true;
  }
  if (Watched == CallsQueueListBox->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    // The press has selected the entry under the mouse by now.
    if (mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ControlModifier)) {
      HandSelectedToEntry();
      return true;
    }
  }
  // Key preview: the window sees keys before the focused control.
  if (Event->type() == QEvent::KeyPress && Watched != this) {
    return HandleWindowKey(static_cast<QKeyEvent*>(Event));
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

// Catches keys the focused control did not use, for example those pressed on the two buttons,
// which have no event filter.
void TCallsQueueForm::keyPressEvent(QKeyEvent* Event)
{
  if (!HandleWindowKey(Event)) {
    TCaptionPanelForm::keyPressEvent(Event);
  }
}

// Returns true only for Ctrl+Tab, even when neither window could take the focus. For other keys
// the result of FormKeyDown is not used and false is returned, so the focused control still gets
// the key. Plain Tab is kept from the hot keys and just moves the focus.
bool TCallsQueueForm::HandleWindowKey(QKeyEvent* Event)
{
  const bool ctrl = Event->modifiers().testFlag(Qt::ControlModifier);
  if (Event->key() == Qt::Key_Tab && ctrl) {
    if (!FocusContestCall()) {
      FocusEntryCall();
    }
    return true;
  }
  if (Event->key() != Qt::Key_Tab && FMain != nullptr) {
    FormKeyDown(FMain, *Event);
  }
  return false;
}

bool TCallsQueueForm::FocusContestCall() const
{
  // The cast gives null for a missing main form, a window that is not open and a window of another
  // class alike, so one test covers them.
  auto* contest = dynamic_cast<TContestMainForm*>(
      FMain != nullptr ? FMain->FormVariable(QStringLiteral("ContestMain")).data() : nullptr);
  if (contest == nullptr || !contest->isVisible()) {
    return false;
  }
  contest->activateWindow();
  contest->FocusCallEdit();
  return true;
}

void TCallsQueueForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FViewSettings);
}

void TCallsQueueForm::closeEvent(QCloseEvent* Event)
{
  // Clears the window's menu check before the base class handles the close.
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

void RegisterCallsQueueForm(std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("TCallsQueueForm"), [ViewSettingsOf](QWidget* Owner) -> QWidget* {
    // The settings are asked for when a window is created, not at registration. An owner that is
    // not the main form becomes null, and the window then works without hot keys and contest
    // focus.
    return new TCallsQueueForm(ViewSettingsOf ? ViewSettingsOf() : nullptr, qobject_cast<TMainForm*>(Owner));
  });
}
