/*
 * Shows the text of three telnet connections on tabs in a frameless tool window. Text goes from
 * the spot machine's TelnetTexts through RefreshTelnetText to the Fill of the matching page; the
 * pages call back through TTelnetTextHost for the menu switches and for a refill. Key presses in a
 * text control are passed to the form, which uses Alt+C and Alt+D and emits the others as
 * UnusedKeyPressed. The constructor restores the saved state once the controls exist, and the
 * destructor stores it. Without a machine, refreshing and connecting do nothing.
 */
#include "spots/gui/TelnetForm.h"

#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WindowPlacement.h"
#include "controls/gui/EditQZ.h"
#include "spots/Spot.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SingleFormRegistry.h"
#include "spots/gui/TelnetTextPage.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The instance behind Instance(): set by the constructor, reset by the destructor.
TTelnetForm* GTelnetForm = nullptr;

const QString TabIndexKey = QStringLiteral("PageControl_TabIndex");

// Each entry is an object name and a property, so the names must agree with those given by
// setObjectName in the text pages and in CreateMenu. The same list serves restoring and saving; an
// entry changed here changes both.
const QStringList& StateProperties()
{
  static const QStringList props = {QStringLiteral("TelnetMemo.Font"),
                                    QStringLiteral("TelnetMemo.Color"),
                                    QStringLiteral("Telnet2Memo.Font"),
                                    QStringLiteral("Telnet2Memo.Color"),
                                    QStringLiteral("Telnet3Memo.Font"),
                                    QStringLiteral("Telnet3Memo.Color"),
                                    QStringLiteral("HightlightDXCallsMenu.Checked"),
                                    QStringLiteral("ShowHintsMenu.Checked")};
  return props;
}

}  // namespace

TTelnetForm* TTelnetForm::Instance()
{
  return GTelnetForm;
}

TTelnetForm::TTelnetForm(TTelnetFormContext Context, QWidget* Parent)
    : QWidget(Parent, Qt::Tool), FContext(std::move(Context))
{
  setObjectName(QStringLiteral("TelnetForm"));
  setWindowTitle(QStringLiteral("Telnet"));
  // Closing deletes the form, so each close also runs the destructor and its saving of the state.
  setAttribute(Qt::WA_DeleteOnClose);
  GTelnetForm = this;
  // Comes before the pages: their line colouring and hints ask HighlightDXCalls and ShowHints,
  // which read menu items that are null until this call.
  CreateMenu();
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setTabPosition(QTabWidget::South);
  for (int connection = 1; connection <= 3; ++connection) {
    auto* page = new QWidget(PageControl);
    // ActiveConnection reads this number back from the current page, so it does not depend on the
    // tab's position.
    page->setProperty("Tag", connection);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* telnet = new TTelnetTextPage(connection, page, *this);
    connect(telnet, &TTelnetTextPage::LeftPressed, this, &TTelnetForm::LeftPress);
    Pages[size_t(connection - 1)] = telnet;
    TEditQZ* memo = telnet->Memo();
    layout->addWidget(memo);
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& At) {
      // One menu serves all three controls; this remembers which one "Set font" and "Set color"
      // act on.
      FPopupMemo = memo;
      MainPopupMenu->popup(memo->mapToGlobal(At));
    });
    memo->OnKeyDown = [this](TEditQZ*, int& Key, Qt::KeyboardModifiers Shift) {
      // Copying the selection stays with the text control.
      if (Shift == Qt::ControlModifier && (Key == Qt::Key_C || Key == Qt::Key_Insert)) {
        return;
      }
      // The event lives on the stack, and keyPressEvent may pass its address on through
      // UnusedKeyPressed. Receivers must handle it during the signal and not keep the pointer or
      // use a queued connection.
      QKeyEvent event(QEvent::KeyPress, Key, Shift);
      keyPressEvent(&event);
      Key = 0;
    };
    PageControl->addTab(page, QStringLiteral("Telnet") + GetTelnetKeySuffix(connection));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);
  resize(420, 260);
  // Runs after the pages and the menu are built, because the listed properties belong to them.
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, StateProperties(),
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  if (FContext.ViewIni != nullptr) {
    PageControl->setCurrentIndex(FContext.ViewIni->ReadInteger(objectName(), TabIndexKey, 0));
  }
}

TTelnetForm::~TTelnetForm()
{
  // The child widgets are deleted by the base class after this body, so the current tab can still
  // be read here.
  if (FContext.ViewIni != nullptr) {
    FContext.ViewIni->WriteInteger(objectName(), TabIndexKey, PageControl->currentIndex());
  }
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, StateProperties());
  // If another form has since taken the pointer, it stays untouched.
  if (GTelnetForm == this) {
    GTelnetForm = nullptr;
  }
}

void TTelnetForm::CreateMenu()
{
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  QAction* close = MainPopupMenu->addAction(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseMenu"));
  connect(close, &QAction::triggered, this, &QWidget::close);
  QMenu* setup = MainPopupMenu->addMenu(QStringLiteral("Setup..."));
  QAction* font = setup->addAction(QStringLiteral("Set font"));
  font->setObjectName(QStringLiteral("SetFontMenu"));
  connect(font, &QAction::triggered, this, [this] { ChooseTextFont(FPopupMemo, this); });
  QAction* colour = setup->addAction(QStringLiteral("Set color"));
  colour->setObjectName(QStringLiteral("SetColorMenu"));
  connect(colour, &QAction::triggered, this, [this] { ChooseTextColor(FPopupMemo, this); });
  HightlightDXCallsMenu = MainPopupMenu->addAction(QStringLiteral("Hightlight DX calls"));
  HightlightDXCallsMenu->setObjectName(QStringLiteral("HightlightDXCallsMenu"));
  HightlightDXCallsMenu->setCheckable(true);
  // The default for a first start; the constructor restores the saved check state afterwards.
  HightlightDXCallsMenu->setChecked(true);
  // QAction emits triggered when the operator chooses the item, not on setChecked, so restoring
  // the state does not recolour through this path.
  connect(HightlightDXCallsMenu, &QAction::triggered, this, [this] { RecolourText(); });
  ShowHintsMenu = MainPopupMenu->addAction(QStringLiteral("Show Hints"));
  ShowHintsMenu->setObjectName(QStringLiteral("ShowHintsMenu"));
  ShowHintsMenu->setCheckable(true);
}

bool TTelnetForm::HighlightDXCalls() const
{
  return HightlightDXCallsMenu->isChecked();
}

bool TTelnetForm::ShowHints() const
{
  return ShowHintsMenu->isChecked();
}

bool TTelnetForm::InsertOnDoubleClick() const
{
  // Uses the cluster window's own setting and reads it at each call, so a changed value counts
  // from the next click. Without an ini file a double click inserts.
  return FContext.ViewIni == nullptr ||
         FContext.ViewIni->ReadBool(QStringLiteral("ClusterForm"), QStringLiteral("DoubleClickMenu_Checked"), true);
}

void TTelnetForm::RefreshTelnetText(int Connection)
{
  // Connections count from 1 and the arrays from 0: connection 3 uses index 2, and anything
  // outside 1 to 3 is ignored.
  if (FContext.Machine == nullptr || Connection < 1 || Connection > 3) {
    return;
  }
  Pages[size_t(Connection - 1)]->Fill(FContext.Machine->TelnetTexts[size_t(Connection - 1)]);
}

void TTelnetForm::RecolourText()
{
  for (TTelnetTextPage* page : Pages) {
    page->Recolour();
  }
}

int TTelnetForm::ActiveConnection() const
{
  return PageControl->currentWidget()->property("Tag").toInt();
}

void TTelnetForm::ConnectKey(bool Connect)
{
  if (FContext.Machine == nullptr) {
    return;
  }
  if (Connect) {
    FContext.Machine->Connect(ActiveConnection());
  } else {
    FContext.Machine->Disconnect(ActiveConnection());
  }
}

// Reached from a press on a text control through LeftPressed and from a press on the form itself.
// windowHandle() is null until the native window exists.
void TTelnetForm::LeftPress()
{
  // The window has no caption bar: holding the left button moves it.
  if (!WindowsLocked() && windowHandle() != nullptr) {
    windowHandle()->startSystemMove();
  }
}

void TTelnetForm::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton) {
    LeftPress();
  }
  QWidget::mousePressEvent(Event);
}

void TTelnetForm::keyPressEvent(QKeyEvent* Event)
{
  // The modifiers are compared exactly, so Alt+Shift+C does not connect but goes out as an unused
  // key.
  if (Event->modifiers() == Qt::AltModifier && (Event->key() == Qt::Key_C || Event->key() == Qt::Key_D)) {
    ConnectKey(Event->key() == Qt::Key_C);
    return;
  }
  emit UnusedKeyPressed(Event);
}

void TTelnetForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  RestoreFormStyleState(this, FContext.ViewIni);
  // No caption bar; never taller than a maximised window.
  if (!windowFlags().testFlag(Qt::FramelessWindowHint)) {
    // Changing a window flag hides the window, so show() has to follow. That enters showEvent
    // again, where the flag is already set and the recursion ends.
    setWindowFlag(Qt::FramelessWindowHint, true);
    show();
  }
  if (const QScreen* screen = this->screen()) {
    setMaximumHeight(screen->availableGeometry().height());
  }
  // Each page drops its pause and refills through RefreshTelnetText, so text the machine already
  // holds appears as soon as the window opens.
  if (FContext.Machine != nullptr) {
    for (TTelnetTextPage* page : Pages) {
      page->ContinueScroll();
    }
  }
}

void TTelnetForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  QWidget::closeEvent(Event);
}

void RegisterTelnetForm(std::function<TTelnetFormContext()> ContextOf, std::function<void(TTelnetForm& Form)> Made)
{
  RegisterSingleForm<TTelnetForm, TTelnetFormContext>(QStringLiteral("TTelnetForm"), std::move(ContextOf),
                                                      std::move(Made));
}
