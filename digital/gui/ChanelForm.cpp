/*
 * Keeps a table of up to one window per receive channel and connects each to the MMVARI control.
 * Received text goes into a window's ReceivedStr, and a timer moves it from there into the pane;
 * status text goes straight to the labels. Showing a window enables its channel's reception, and
 * closing it disables the channel and schedules the window's deletion. The control is looked up
 * anew at each use, so a window can outlive the engine.
 */
#include "digital/gui/ChanelForm.h"

#include "controls/gui/EditQZ.h"
#include "digital/MMVARIEngine.h"
#include "digital/RxPane.h"
#include "digital/gui/DigitalForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int RXTimerIntervalMs = 100;

// Slot Channel - 1 holds that channel's window, or null; channel 1 is slot 0. GetChanelForm fills
// a slot, and the destructor or FreeChanelForms empties it.
std::array<TChanelForm*, MMVARISubChannels>& Windows()
{
  static std::array<TChanelForm*, MMVARISubChannels> windows{};
  return windows;
}

bool ValidChannel(int Channel)
{
  return Channel >= 1 && Channel <= MMVARISubChannels;
}

}  // namespace

// The channel's pane as the receive-pane logic sees it.
class TChanelForm::TPaneText : public TRxPaneText {
public:
  explicit TPaneText(TEditQZ& Edit) : FEdit(Edit) {}
  int LineCount() const override { return FEdit.StringListAttr().Count(); }
  void Append(const QString& Text, bool MoveCaret) override { FEdit.AddString(Text, MoveCaret); }
  void DeleteFirstLine() override { FEdit.DeleteLine(0); }
  void BeginUpdate() override { FEdit.BeginUpdate(); }
  void EndUpdate() override { FEdit.EndUpdate(); }
  // False while text is selected or the left button is held, that is, while the user is working in
  // the pane.
  bool Following(bool KeyMouseDown) const override { return FEdit.SelLength() == 0 && !KeyMouseDown; }

private:
  TEditQZ& FEdit;
};

// The dynamic_cast gives null when the terminal's engine is of another kind, so callers have to
// test the result even with an engine open.
TMMVARI* OpenMMVARIControl()
{
  TDigitalTerminal* terminal = DigitalTerminal();
  auto* engine = terminal != nullptr ? dynamic_cast<TMMVARIEngine*>(terminal->Engine()) : nullptr;
  return engine != nullptr ? &engine->Control() : nullptr;
}

TChanelForm::TChanelForm(int Channel, QWidget* Owner) : QWidget(Owner, Qt::Window), FChannel(Channel)
{
  setObjectName(QStringLiteral("ChanelForm%1").arg(Channel));
  setWindowTitle(QStringLiteral("Chanel ") + QString::number(Channel));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  RxWindow = new TEditQZ(this);
  RxWindow->SetReadOnly(true);
  RxWindow->SetWordWrap(true);
  RxWindow->SetScrollBars(ssVertical);
  RxWindow->SetShowCaret(false);
  layout->addWidget(RxWindow, 1);
  auto* bar = new QHBoxLayout;
  const char* const texts[] = {"Mode", "S/N", "Freq"};
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    StatusPanels[i] = new QLabel(QLatin1String(texts[i]), this);
    StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
    bar->addWidget(StatusPanels[i], 1);
  }
  // QLabel has no click signal, so eventFilter catches the press on the mode panel.
  StatusPanels[0]->installEventFilter(this);
  layout->addLayout(bar);
  ModePopupMenu = new QMenu(this);
  FillModeMenu();
  FPane = std::make_unique<TPaneText>(*RxWindow);
  RxWindow->OnChangeLine = [](TEditQZ* Sender, int Index) {
    if (TDigitalForm* form = DigitalForm()) {
      form->RXWindowMainChangeLine(Sender, Index);
    }
  };
  RxWindow->OnMouseDown = [this](TEditQZ*, QMouseEvent* Event) {
    // Stays set if another button is pressed while the left one is held; the release of any button
    // clears it.
    KeyMouseDown = KeyMouseDown || Event->button() == Qt::LeftButton;
  };
  RxWindow->OnMouseUp = [this](TEditQZ*, QMouseEvent*) { KeyMouseDown = false; };
  RxWindow->OnKeyDown = [this](TEditQZ*, int& Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_W && (Shift & Qt::AltModifier)) {
      RxWindow->ClearAll();
      Key = 0;
    }
  };
  RXTimer = new QTimer(this);
  RXTimer->setInterval(RXTimerIntervalMs);
  connect(RXTimer, &QTimer::timeout, this, [this] { RXTimerTimer(); });
  // Runs from construction, not from the first showing, so the buffer is also emptied while the
  // window is hidden.
  RXTimer->start();
  resize(420, 200);
}

TChanelForm::~TChanelForm()
{
  RXTimer->stop();
  // The slot is cleared only if it still holds this window. FreeChanelForms has already emptied it
  // before deleting.
  if (ValidChannel(FChannel) && Windows()[size_t(FChannel - 1)] == this) {
    Windows()[size_t(FChannel - 1)] = nullptr;
  }
}

// Runs once, from the constructor, so the menu stays empty if no MMVARI engine is open then. Each
// action keeps its mode number and finds the control again when chosen.
void TChanelForm::FillModeMenu()
{
  ModePopupMenu->clear();
  const TMMVARI* control = OpenMMVARIControl();
  for (int mode = 0; control != nullptr && mode < control->wModeMax(); ++mode) {
    QAction* item = ModePopupMenu->addAction(control->strModeList(mode));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, mode] {
      if (TMMVARI* open = OpenMMVARIControl()) {
        open->SetwMode(FChannel, mode);
      }
    });
  }
}

void TChanelForm::SetStatusText(int Panel, const QString& Text)
{
  if (Panel >= 0 && Panel < int(StatusPanels.size())) {
    StatusPanels[size_t(Panel)]->setText(Text);
  }
}

QString TChanelForm::StatusText(int Panel) const
{
  return Panel >= 0 && Panel < int(StatusPanels.size()) ? StatusPanels[size_t(Panel)]->text() : QString();
}

void TChanelForm::RXTimerTimer()
{
  // Takes the text and empties the buffer in one call, so text added meanwhile waits for the next
  // tick.
  AddCharToRXWindow(*FPane, ReceivedStr.GetStrAndClear(), false, KeyMouseDown);
}

void TChanelForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  if (const TDigitalForm* form = DigitalForm()) {
    RxWindow->setFont(form->RXWindowMain->font());
  }
  if (TMMVARI* control = OpenMMVARIControl()) {
    control->SetbRxEnabled(FChannel, true);
  }
}

// Deletion is put off to the event loop because the window is still handling its own event. Until
// then it remains in the table; afterwards GetChanelForm makes a new one.
void TChanelForm::closeEvent(QCloseEvent* Event)
{
  if (TMMVARI* control = OpenMMVARIControl()) {
    control->SetbRxEnabled(FChannel, false);
  }
  QWidget::closeEvent(Event);
  deleteLater();
}

bool TChanelForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == StatusPanels[0] && Event->type() == QEvent::MouseButtonPress) {
    const TMMVARI* control = OpenMMVARIControl();
    // Without a control, current is -1, which matches no index, so no mode is shown checked.
    const int current = control != nullptr ? control->wMode(FChannel) : -1;
    const QList<QAction*> items = ModePopupMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
      items[i]->setChecked(i == current);
    }
    ModePopupMenu->popup(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

TChanelForm* FindChanelForm(int Channel)
{
  return ValidChannel(Channel) ? Windows()[size_t(Channel - 1)] : nullptr;
}

TChanelForm* GetChanelForm(int Channel)
{
  if (!ValidChannel(Channel)) {
    return nullptr;
  }
  // A reference to the slot, so the assignment below also enters the new window in the table.
  TChanelForm*& window = Windows()[size_t(Channel - 1)];
  if (window == nullptr) {
    // Window 1 stands alone; the others belong to the terminal window.
    QWidget* owner = Channel == 1 ? nullptr : DigitalForm();
    window = new TChanelForm(Channel, owner);
  }
  return window;
}

void FreeChanelForms()
{
  for (TChanelForm*& window : Windows()) {
    // Empties the slot before the delete runs, so no lookup during destruction can find the dying
    // window.
    delete std::exchange(window, nullptr);
  }
}

// Makes the window if it is missing but does not show it. As this may construct a widget, it
// belongs on the main thread, although the buffer itself takes text from any thread.
void TChanelWindows::AddText(int Channel, const QString& Text)
{
  if (TChanelForm* window = GetChanelForm(Channel)) {
    window->ReceivedStr.Add(Text);
  }
}

void TChanelWindows::SetStatus(int Channel, int Panel, const QString& Text)
{
  // Uses FindChanelForm, so unlike AddText a status never creates a window; without one the text
  // is dropped.
  if (TChanelForm* window = FindChanelForm(Channel)) {
    window->SetStatusText(Panel, Text);
  }
}
