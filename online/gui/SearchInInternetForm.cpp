/*
 * Holds what the callbook windows have in common: key handling, the call box, the closing rule and
 * the delivery of look-up messages. Key presses pass from eventFilter to HandleKey, which
 * searches, inserts into the log or offers the key to the main window. ShowLookupResult and
 * closeEvent both depend on the automatic-mode menu item, which decides whether a window is closed
 * and whether closing only hides it. Two free functions start look-ups and compute the box of a
 * full-size photo.
 */
#include "online/gui/SearchInInternetForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormState.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRect>

#include <algorithm>

TSearchInInternetForm::TSearchInInternetForm(TOnlineWindowHost& Host, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FHost(Host)
{
}

void TSearchInInternetForm::InstallKeyPreview()
{
  // Covers only the children that exist now, at any depth, so it has to be called after the
  // window's controls are built.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
}

QLineEdit* TSearchInInternetForm::NewCallEdit(QWidget* Parent)
{
  auto* edit = new QLineEdit(Parent);
  edit->setObjectName(QStringLiteral("CallEdit"));
  // textEdited fires for user edits only, so the setText inside does not call this handler again.
  connect(edit, &QLineEdit::textEdited, this, [edit](const QString& Text) {
    // setText moves the cursor to the end. Typing "a" after "R1" in "R1BC" gives "R1ABC" with the
    // cursor put back at 3.
    const int cursor = edit->cursorPosition();
    edit->setText(Text.toUpper());
    edit->setCursorPosition(cursor);
  });
  FHost.InstallCallKeyFilter(*edit);
  return edit;
}

bool TSearchInInternetForm::eventFilter(QObject* Watched, QEvent* Event)
{
  // The type is tested first because the cast is valid only for key events.
  if (Event->type() == QEvent::KeyPress && HandleKey(Watched, static_cast<QKeyEvent*>(Event))) {
    return true;
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

bool TSearchInInternetForm::HandleKey(QObject* Sender, QKeyEvent* Event)
{
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  // Tested before plain Enter, as enter is true for both. The key is consumed even where
  // InsertInLogButtonClick does nothing.
  if (enter && (Event->modifiers() & Qt::ControlModifier)) {
    InsertInLogButtonClick();
    return true;
  }
  if (enter) {
    SearchButtonClick();
    return true;
  }
  // Function keys and Alt/Ctrl combinations are the main window's; typing
  // stays with the focused control.
  const bool command = (Event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) ||
                       (Event->key() >= Qt::Key_F1 && Event->key() <= Qt::Key_F35);
  // The host sees only command keys, F5 for example but not a plain "A"; a key it declines goes on
  // to the focused control.
  return command && FHost.MainFormKeyDown(Sender, *Event);
}

void TSearchInInternetForm::closeEvent(QCloseEvent* Event)
{
  // In automatic mode the window only hides, so its contents and mark stay.
  const bool hideOnly = !AlwaysFreeOnClose && AutoShowHideMenu != nullptr && AutoShowHideMenu->isChecked();
  // Set on each close, in both directions, since the menu item may have changed; Qt reads it after
  // closeEvent returns.
  setAttribute(Qt::WA_DeleteOnClose, !hideOnly);
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

void ShowLookupResult(TSearchInInternetForm* Form, bool Force, const QString& Text)
{
  if (Form == nullptr) {
    return;
  }
  // A forced message leaves Tag as it was.
  if (Force) {
    Form->ClearForm(Text);
  } else if (Form->AutoShowHideMenu != nullptr && Form->AutoShowHideMenu->isChecked() && Form->Tag == 1) {
    // Tag stays 1, and closeEvent only hides the window unless AlwaysFreeOnClose is set.
    Form->close();
  } else {
    Form->Tag = 1;
    Form->ClearForm(Text);
  }
}

void StartCallbookLookup(std::unique_ptr<TThread> Thread)
{
  // The runner is the program's timers' one; before they exist there is no
  // look-up to run.
  TTimersZelqo* timers = TimersZelqo();
  if (timers == nullptr) {
    // The thread is destroyed here without having been started.
    return;
  }
  const TQZIniFile* ini = MainIniFile();
  const bool toQueue =
      ini != nullptr && ini->ReadBool(QStringLiteral("CallBook"), QStringLiteral("UseInetQueue"), false);
  timers->RenewInetSearchQueue().Add(std::move(Thread), toQueue);
}

namespace {

// One axis of the viewer's box: widened about its centre to the photo, then
// cut to the screen.
void FitSpan(int& Start, int& Length, int Photo, int Screen, bool& Shrink)
{
  // A photo smaller than the window leaves the span alone. With Start 100, Length 200, Photo 500
  // and Screen 400, the span becomes -50 and 500, then is cut to 400 with Shrink set.
  if (Photo > Length) {
    Start -= (Photo - Length) / 2;
    Length = Photo;
  }
  if (Length > Screen) {
    Length = Screen;
    Shrink = true;
  }
}

}  // namespace

QRect RealSizeBounds(const QRect& Window, const QSize& PhotoSize, const QRect& Screen, bool& Shrink)
{
  int left = Window.left();
  int top = Window.top();
  int width = Window.width();
  int height = Window.height();
  // FitSpan only ever sets Shrink, so it is cleared once before both axes.
  Shrink = false;
  FitSpan(left, width, PhotoSize.width(), Screen.width(), Shrink);
  FitSpan(top, height, PhotoSize.height(), Screen.height(), Shrink);
  // Fully on the screen.
  left = std::clamp(left, Screen.left(), std::max(Screen.left(), Screen.right() - width + 1));
  // QRect's bottom is top + height - 1, hence the + 1. std::max keeps the upper bound from falling
  // below the lower one, which std::clamp requires.
  top = std::clamp(top, Screen.top(), std::max(Screen.top(), Screen.bottom() - height + 1));
  return QRect(left, top, width, height);
}
