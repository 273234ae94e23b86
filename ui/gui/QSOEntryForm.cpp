/*
 * Runs the window in which a contact is typed, looked up, saved and edited again. A change of the
 * call text goes through CallEditChange, which resets the other fields and starts a timer; the
 * timer starts a background look-up, and ApplyLookupResult writes its findings back into the
 * lines. SaveQSO collects the texts of the same lines for a new log row or for the row being
 * edited. FUpdating marks writes made by the program, so they do not count as typing, and
 * FCallChangeAttached keeps the call field silent until the window is first shown. BuildLines must
 * run before anything that touches CallEdit, because the call line belongs to the lines it
 * creates.
 */
#include "ui/gui/QSOEntryForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/EditQZ.h"
#include "digital/UseExtPrograms.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "online/gui/SMTPForm.h"
#include "platform/DateTime.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/gui/VirtualMapForm.h"
#include "station/CWModes.h"
#include "station/Rotor.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/CWForm.h"
#include "ui/DisplayFormats.h"
#include "ui/HotKeyCommands.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/QSOEntryFields.h"
#include "ui/QSOEntryMenu.h"
#include "ui/StartupReport.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// QPointer turns null by itself when the window is deleted, so QSOEntryForm() gives null instead
// of a stale pointer.
QPointer<TQSOEntryForm> GQSOEntryForm;

// The call worked before on this band and mode.
const QColor WorkedRed(255, 134, 126);

// The virtual key of the grave accent, the key that empties the call.
constexpr int GraveAccentKey = Qt::Key_QuoteLeft;

QLabel* NewLabel(const char* Name, const QString& Text, QWidget* Parent)
{
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(QLatin1String(Name));
  return label;
}

bool RotorConnected()
{
  return ActiveConnectedRotor() != nullptr;
}

QString FreqText(quint64 FreqHz)
{
  // The formatter takes megahertz, the radio state holds hertz: 14074000 becomes 14.074.
  return FromFreqToVisibleStr(double(FreqHz) / 1000000.0);
}

}  // namespace

// ------------------------------------------------------------------ the window

TQSOEntryForm::TQSOEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, TEntryRadio* Radio,
                             QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FModule(Module), FSave(Save), FViewSettings(ViewSettings), FRadio(Radio)
{
  setObjectName(QStringLiteral("QSOEntryForm"));
  SetCaption(QStringLiteral("QSO Entry"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  BuildFreqPanel(body);
  layout->addWidget(FreqPanel);

  InfoPanel = new QWidget(body);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  auto* infoLayout = new QVBoxLayout(InfoPanel);
  infoLayout->setContentsMargins(2, 1, 2, 1);
  infoLayout->setSpacing(0);
  CountryLabel = NewLabel("CountryLabel", QString(), InfoPanel);
  AzDistLatLonLabel = NewLabel("AzDistLatLonLabel", QString(), InfoPanel);
  WAZITUSunSetLabel = NewLabel("WAZITUSunSetLabel", QString(), InfoPanel);
  for (QLabel* label : {CountryLabel, AzDistLatLonLabel, WAZITUSunSetLabel}) {
    infoLayout->addWidget(label);
  }
  InfoPanel->setAutoFillBackground(true);
  layout->addWidget(InfoPanel);

  FramesPanel = new QWidget(body);
  FramesPanel->setObjectName(QStringLiteral("FramesPanel"));
  // The lines are placed by LayoutLines on every resize of the panel.
  FramesPanel->installEventFilter(this);
  layout->addWidget(FramesPanel, 1);
  CallLabelsPanel = new QWidget(FramesPanel);
  CallLabelsPanel->setObjectName(QStringLiteral("CallLabelsPanel"));
  CallLabel = NewLabel("CallLabel", QStringLiteral("Call"), CallLabelsPanel);
  CallLabel->setProperty("Tag", 1000);
  CallLabel->installEventFilter(this);
  CallCaptionLabel = NewLabel("CallCaptionLabel", QString(), CallLabelsPanel);
  CallCaptionLabel->hide();
  NextCallLabel = NewLabel("NextCallLabel", QStringLiteral("Next Call"), CallLabelsPanel);
  NextCallLabel->setProperty("Tag", 1000);

  // The drop-down call list floats over the lines under the call line.
  CallsListBox = new QListWidget(FramesPanel);
  CallsListBox->setObjectName(QStringLiteral("CallsListBox"));
  CallsListBox->hide();
  CallsListBox->installEventFilter(this);
  connect(CallsListBox, &QListWidget::itemClicked, this, [this] { TakeCallFromList(); });

  BottomPanel = new QStatusBar(body);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setSizeGripEnabled(false);
  // The loop variable is a reference to the pointer, so each new label is stored in the member
  // array itself.
  for (QLabel*& panel : BottomPanels) {
    panel = new QLabel(BottomPanel);
    BottomPanel->addWidget(panel);
  }
  BottomPanels[0]->setAutoFillBackground(true);
  BottomPanels[0]->setAlignment(Qt::AlignCenter);
  QPalette lime = BottomPanels[0]->palette();
  lime.setColor(QPalette::Window, QColor(0, 255, 0));
  BottomPanels[0]->setPalette(lime);
  BuildButtonPanel(body);
  layout->addWidget(ButtonPanel);
  layout->addWidget(BottomPanel);
  BottomPanels[0]->installEventFilter(this);
  // Without tracking, Qt sends mouse moves only while a button is held, and the rotor hint in
  // RotorPanelEvent would not appear on plain hovering.
  BottomPanels[0]->setMouseTracking(true);
  setCentralWidget(body);
  ChooseFont = [this](TFontQZ& Font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontToQFont(Font), this);
    if (ok) {
      // QFont has no colour or charset, so both are carried over from the old font. On Cancel the
      // caller's font stays as it was.
      Font = FontFromQFont(chosen, Font.Color, Font.Charset);
    }
    return ok;
  };
  ChooseColor = [this](TColor& Color) {
    // The colour dialog reports Cancel as an invalid colour; then Color is left alone and the
    // result is false.
    const QColor chosen = QColorDialog::getColor(ColorToQColor(Color), this);
    if (chosen.isValid()) {
      Color = QColorToColor(chosen);
    }
    return chosen.isValid();
  };

  // The menu and its check marks come first, because the code below and BuildLines ask IsChecked
  // for their options.
  BuildPopupMenu();
  ReadCheckItems();
  if (IsChecked("GrabFocusMenu")) {
    // The stored interval is written back, so the file always holds it.
    const int interval =
        FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("GrabFocusTimeout_Value"), 100)
                      : 100;
    if (FViewSettings) {
      FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("GrabFocusTimeout_Value"), interval);
    }
    if (FRadio) {
      FRadio->SetGrabFocus(true, interval);
    }
  }
  const int localTimeout =
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("SearchInLocalBaseTimeout"), 100)
                    : 100;
  const int internetTimeout =
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("SearchInInternetBaseTimeout"), 3000)
                    : 3000;
  FStepFreq = FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("StepFreq"), 100) : 100;
  // The timer repeats on purpose: SearchInLocalBaseTimerTimer stops it once a look-up can start,
  // and until then the next tick is the retry.
  SearchInLocalBaseTimer.setSingleShot(false);
  SearchInLocalBaseTimer.setInterval(localTimeout);
  connect(&SearchInLocalBaseTimer, &QTimer::timeout, this, [this] { SearchInLocalBaseTimerTimer(); });
  // The shared timers get the same intervals. The internet interval is kept there and not in this
  // window, so the destructor reads it back from there.
  if (TTimersZelqo* timers = TimersZelqo()) {
    timers->SearchInLocalBaseTimer.setInterval(localTimeout);
    timers->SearchInInternetBaseTimer.setInterval(internetTimeout);
  }
  SetDateTimer.setInterval(1000);
  connect(&SetDateTimer, &QTimer::timeout, this, [this] { SetDateTimerTimer(); });
  // Needs the panels, the call labels and the list box created above, since it puts the lines into
  // FramesPanel and lays everything out.
  BuildLines(ReadLineEditCount(FViewSettings));
  SetAutoInsertData(true);
  IsShowDropDownCall = true;
  resize(420, 400);
  // Set last, so other code finds the window only after its fields and lines exist.
  GQSOEntryForm = this;
}

TQSOEntryForm::~TQSOEntryForm()
{
  // Both timers stop before the thread is ended, so no tick can start another look-up while the
  // window is being taken down.
  SetDateTimer.stop();
  SearchInLocalBaseTimer.stop();
  FCallChangeAttached = false;
  // Ending the thread interrupts its query; no result reaches this window.
  if (FQSOEntryDataThread && !FQSOEntryDataThread->Finished()) {
    AddStartupMessage(QStringLiteral("Wait end QSOEntryForm.QSOEntryDataThread"));
  }
  // The thread's callback holds this window's pointer, so the thread has to go while the fields it
  // writes to still exist.
  FQSOEntryDataThread.reset();
  WriteCheckItems();
  if (FViewSettings) {
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("StepFreq"), FStepFreq);
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("SearchInLocalBaseTimeout"),
                                SearchInLocalBaseTimer.interval());
    if (const TTimersZelqo* timers = TimersZelqo()) {
      FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("SearchInInternetBaseTimeout"),
                                  timers->SearchInInternetBaseTimer.interval());
    }
  }
}

void TQSOEntryForm::BuildFreqPanel(QWidget* Parent)
{
  FreqPanel = new QWidget(Parent);
  FreqPanel->setObjectName(QStringLiteral("FreqPanel"));
  auto* freqLayout = new QHBoxLayout(FreqPanel);
  freqLayout->setContentsMargins(3, 2, 3, 2);
  freqLayout->setSpacing(2);
  FreqCaptionLabel = NewLabel("FreqCaptionLabel", EntryRadioLabelCaption(), FreqPanel);
  FreqLabel = NewLabel("FreqLabel", QString(), FreqPanel);
  ModeCaptionLabel = NewLabel("ModeCaptionLabel", QStringLiteral("Mode:"), FreqPanel);
  ModeLabel = NewLabel("ModeLabel", QString(), FreqPanel);
  CWSpeedLabel = NewLabel("CWSpeedLabel", QString(), FreqPanel);
  BandCaptionLabel = NewLabel("BandCaptionLabel", QStringLiteral("Band:"), FreqPanel);
  BandLabel = NewLabel("BandLabel", QString(), FreqPanel);
  ModeCaptionLabel->setProperty("Tag", 1000);
  BandCaptionLabel->setProperty("Tag", 1000);
  // "Freq:" and the frequency at the left, the band at the right edge, the
  // mode centred in the space between.
  freqLayout->addWidget(FreqCaptionLabel);
  freqLayout->addWidget(FreqLabel);
  freqLayout->addStretch();
  freqLayout->addWidget(ModeCaptionLabel);
  freqLayout->addWidget(ModeLabel);
  freqLayout->addWidget(CWSpeedLabel);
  freqLayout->addStretch();
  freqLayout->addWidget(BandCaptionLabel);
  freqLayout->addWidget(BandLabel);
  CWSpeedLabel->hide();
  // A click on a label reaches the label first, not the panel, so the panel and its labels are all
  // watched. The loop finds the labels by parent and must stay after the last one is created.
  FreqPanel->installEventFilter(this);
  for (QLabel* label : FreqPanel->findChildren<QLabel*>()) {
    label->installEventFilter(this);
  }
}

// Returning true consumes the event. Over the frequency the press opens the radio menu and the
// release is swallowed as well, so one click does not also open the band and mode choice.
// Elsewhere the press passes on and the release acts.
bool TQSOEntryForm::FreqPanelEvent(QObject* Watched, QEvent* Event)
{
  if (Event->type() != QEvent::MouseButtonPress && Event->type() != QEvent::MouseButtonRelease) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(Event);
  if (mouse->button() != Qt::LeftButton) {
    return false;
  }
  // "Freq:" and the frequency open the radio menu, the rest of the panel
  // "Select band and mode".
  if (Watched == FreqCaptionLabel || Watched == FreqLabel) {
    if (Event->type() == QEvent::MouseButtonPress) {
      FRadioMenu->popup(mouse->globalPosition().toPoint());
    }
    return true;
  }
  if (Event->type() == QEvent::MouseButtonRelease) {
    ShowBandModeSelect();
    return true;
  }
  return false;
}

void TQSOEntryForm::BuildButtonPanel(QWidget* Parent)
{
  ButtonPanel = new QWidget(Parent);
  ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  auto* layout = new QHBoxLayout(ButtonPanel);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  // Creates a button, connects its handler and appends it to the row, so the order of the calls
  // below is the order on screen.
  const auto add = [this, layout](const char* Name, const QString& Text, const QString& Hint, auto Handler) {
    auto* button = new QToolButton(ButtonPanel);
    button->setObjectName(QLatin1String(Name));
    button->setText(Text);
    button->setToolTip(Hint);
    // A click must not take the focus from the field being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, Handler);
    layout->addWidget(button);
    return button;
  };
  // Returns a handler that sends one fixed command number, copied into the inner lambda so it
  // outlives this call.
  const auto hotKey = [](int Command) { return [Command] { MainHotKey(hsOther, Command); }; };
  add("FavoriteSpotsButton", QStringLiteral("F"), QStringLiteral("Add call to Favorote Spots"), [this] {
    if (CallEdit->Text().isEmpty()) {
      return;
    }
    const TEntryRadioState radio = ActiveEntryRadio();
    // The spot carries the receive frequency in hertz, while the band is worked out from the
    // transmit frequency in megahertz; in split operation the two can differ.
    emit FavoriteSpotRequested(CallEdit->Text(), radio.RxFreqHz, radio.Mode,
                               GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0));
  });
  add("SpotTelnetButton", QStringLiteral("S T"), QStringLiteral("Spot via Telnet"), hotKey(81));
  add("SpotTelnet2Button", QStringLiteral("S C"), QStringLiteral("Spot via Telnet2"), hotKey(82));
  add("FindButton", QStringLiteral("?"), QStringLiteral("Find..."), [this] { FFindMenu->popup(QCursor::pos()); });
  add("AddCallDataToInternalCallbookButton", QStringLiteral("CB"), QStringLiteral("Add call data to internal Callbook"),
      [this] { AddCallDataToInternalCallbookButtonClick(); });
  // The real handler needs the button itself, which does not exist until add returns. So it is
  // created with an empty handler and connected below; SaveButtonClick recognises it by its object
  // name.
  QToolButton* print =
      add("SaveAndToPrintButton", QStringLiteral("P"), QStringLiteral("Save and Send to Print Queue"), [] {});
  connect(print, &QToolButton::clicked, this, [this, print] { SaveButtonClick(print); });
  add("ClearButton", QStringLiteral("C"), QStringLiteral("Clear QSO data (Alt+W)"), [this] { ClearCall(); });
  layout->addStretch();
}

void TQSOEntryForm::ShowBandModeSelect()
{
  ::ShowBandModeSelect(FViewSettings, this);
  // Reads the radio state again, so the labels follow whatever was chosen.
  GlobalCatProc();
}

// Copies the call and six fields into a call book entry; a field that no line shows gives an empty
// text. SaveQSO calls this too when saving to the call book is switched on. CallBookChanged goes
// out only after the entry was really stored.
void TQSOEntryForm::AddCallDataToInternalCallbookButtonClick()
{
  TCallBookEntry entry;
  entry.Call = CallEdit->Text();
  if (entry.Call.isEmpty()) {
    return;
  }
  entry.Name = GetTextFromEditForLogField(efName);
  entry.QTH = GetTextFromEditForLogField(efQTH);
  entry.Via = GetTextFromEditForLogField(efVia);
  entry.State = GetTextFromEditForLogField(efState);
  entry.County = GetTextFromEditForLogField(efCounty);
  entry.WWLoc = GetTextFromEditForLogField(efWWLoc);
  if (StoreCallDataInCallBook(FModule.DataFolder(), entry)) {
    emit CallBookChanged();
  }
}

bool TQSOEntryForm::RotorPanelEvent(QEvent* Event)
{
  const bool rotor = RotorConnected();
  switch (Event->type()) {
    case QEvent::MouseMove:
      if (rotor) {
        const QPoint pos = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
        // The hint is shown 10 pixels right of the pointer and 30 above it, so it does not cover
        // the panel.
        QToolTip::showText(pos + QPoint(10, -30),
                           QStringLiteral("Rotor connected!\r\nRight mouse click - Long Path\r\nLeft mouse click - "
                                          "Short Path"),
                           BottomPanels[0]);
      } else {
        QToolTip::hideText();
      }
      return false;
    case QEvent::MouseButtonPress: {
      const auto button = static_cast<QMouseEvent*>(Event)->button();
      if (button == Qt::LeftButton || button == Qt::RightButton) {
        // Left sends command 40 and right 41, which the hint above describes as short path and
        // long path.
        MainHotKey(hsOther, button == Qt::LeftButton ? 40 : 41);
      }
      // The right press is used up here, while the left one goes on to the normal handling.
      return button == Qt::RightButton;
    }
    case QEvent::ContextMenu:
      // The right button turns the rotor; it opens no popup here.
      return true;
    default:
      return false;
  }
}

TLineEditFrame* TQSOEntryForm::FrameOf(const QWidget* Widget) const
{
  // Climbs from the widget through its parents until one of them is a line, so a label or edit
  // nested inside a line is found too. Gives null for a widget outside the lines and for null.
  for (const QWidget* w = Widget; w; w = w->parentWidget()) {
    for (TLineEditFrame* frame : FLineEditFrames) {
      if (w == frame) {
        return frame;
      }
    }
  }
  return nullptr;
}

void TQSOEntryForm::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton && IsChecked(QStringLiteral("ClearOnClickMenu"))) {
    ClearCall();
  }
  TCaptionPanelForm::mousePressEvent(Event);
}

void TQSOEntryForm::mouseDoubleClickEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton && IsChecked(QStringLiteral("ClearOnDblClickMenu"))) {
    ClearCall();
  }
  TCaptionPanelForm::mouseDoubleClickEvent(Event);
}

// Applies the menu's check marks to the panels. The three info labels have marks of their own, but
// a hidden InfoPanel hides them whatever their marks say.
void TQSOEntryForm::ApplyPanelVisibility()
{
  FreqPanel->setVisible(IsChecked("ShowFreqPanelMenu"));
  InfoPanel->setVisible(IsChecked("ShowInfoPanelMenu"));
  CountryLabel->setVisible(IsChecked("CountryInfoMenu"));
  AzDistLatLonLabel->setVisible(IsChecked("AzDistLatLonInfoMenu"));
  WAZITUSunSetLabel->setVisible(IsChecked("WAZITUSunSetInfoMenu"));
  BottomPanel->setVisible(IsChecked("ShowBottomPanelMenu"));
  ButtonPanel->setVisible(IsChecked("ShowButtonPanelMenu"));
}

TCWOperatingMode TQSOEntryForm::CWOperatingMode() const
{
  // If both menu items are checked, DXpedition wins.
  if (IsChecked("DXpedtionModeMenu")) {
    return cwmDXpedition;
  }
  return IsChecked("DXHunterModeMenu") ? cwmDXHunter : cwmNormal;
}

void TQSOEntryForm::BuildLines(int Count)
{
  for (TLineEditFrame* frame : FLineEditFrames) {
    delete frame;
  }
  FLineEditFrames.clear();
  for (int n = 0; n < Count; ++n) {
    auto* frame = new TLineEditFrame(n == 0 ? qefCallFrame : qefEditFrame, n, FramesPanel);
    for (TEditQZ* edit : {frame->Dop1Edit, frame->Dop2Edit}) {
      // The window's keys come first. A handler that uses a key sets it to 0, and then the field's
      // own handler does not see it.
      edit->OnKeyDown = [this](TEditQZ* Sender, int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Sender, Key, Shift);
        if (Key != 0) {
          FieldKeyDown(Sender, Key, Shift);
        }
      };
      edit->OnKeyPress = [this](TEditQZ*, QChar& Key) { FormKeyPress(Key); };
    }
    if (frame->Dop1Label) {
      // Ctrl with a mouse button on the first label opens "Set field".
      frame->Dop1Label->installEventFilter(this);
    }
    frame->show();
    FLineEditFrames.push_back(frame);
  }
  TLineEditFrame* callLine = FLineEditFrames.front();
  CallEdit = callLine->Dop1Edit;
  NextCallEdit = callLine->Dop2Edit;
  SaveButton = callLine->SaveButton;
  TLatinKeyFilter::Install(CallEdit, lkmCall);
  TLatinKeyFilter::Install(NextCallEdit, lkmCall);
  CallEdit->SetCopyAfterSelect(IsChecked("AutoCopyCallToClipboardMenu"));
  connect(SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(SaveButton); });
  // Only typing and deliberate SetText calls get through: before the first show
  // FCallChangeAttached is false, and inside SetFieldText FUpdating is true.
  CallEdit->OnChange = [this](TEditQZ* Sender) {
    if (FCallChangeAttached && !FUpdating) {
      CallEditChange(Sender);
    }
  };
  for (TEditQZ* edit : TabOrderList()) {
    edit->SetOverShadowNotActive(IsChecked("ShadowFieldsMenu"));
  }
  RestoreFontAndColorComponents();
  for (TEditQZ* edit : TabOrderList()) {
    RestoreValueForEdit(edit);
  }
  // The new lines are younger siblings of the list box and so lie above it; without this the
  // drop-down would open behind them.
  CallsListBox->raise();
  LayoutLines();
}

// Reads one edit's binding from the settings and applies it; Side 0 is the first edit of the line,
// any other value the second.
void TQSOEntryForm::RestoreFieldBinding(TLineEditFrame* Frame, int Side)
{
  TEntryFieldBinding& binding = Side == 0 ? Frame->Binding1 : Frame->Binding2;
  TEditQZ* edit = Side == 0 ? Frame->Dop1Edit : Frame->Dop2Edit;
  binding = ReadEntryFieldBinding(FViewSettings, Frame->FrameNumber, Side);
  // The Tag property holds the log field shown here, which FindEditForLogField searches for; Tags
  // holds the place in the tab order.
  edit->setProperty("Tag", binding.Tag);
  edit->Tags = binding.TabOrder;
  // The call line has its own key and change handling, so the field handlers go only to the lines
  // below it.
  if (Frame->FrameNumber > 0) {
    ApplyFieldHandlers(edit);
  }
  // Installed last, so the window sees a field's events before the field's
  // key filter does.
  edit->installEventFilter(this);
}

std::vector<QLabel*> TQSOEntryForm::WindowLabels() const
{
  return {CallLabel,         CallCaptionLabel, NextCallLabel, CountryLabel,     AzDistLatLonLabel,
          WAZITUSunSetLabel, FreqCaptionLabel, FreqLabel,     ModeCaptionLabel, ModeLabel,
          CWSpeedLabel,      BandCaptionLabel, BandLabel};
}

std::vector<QWidget*> TQSOEntryForm::Panels() const
{
  return {FreqPanel, InfoPanel, CallLabelsPanel, FramesPanel, ButtonPanel, BottomPanel};
}

std::vector<QWidget*> TQSOEntryForm::StyledComponents() const
{
  std::vector<QWidget*> list;
  for (QLabel* label : WindowLabels()) {
    list.push_back(label);
  }
  for (QWidget* panel : Panels()) {
    list.push_back(panel);
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    list.push_back(frame->Dop1Edit);
    list.push_back(frame->Dop2Edit);
    // A line has either both labels or none, so testing the first one is enough.
    if (frame->Dop1Label) {
      list.push_back(frame->Dop1Label);
      list.push_back(frame->Dop2Label);
    }
  }
  return list;
}

// Sizes and places the labels, the lines and the drop-down list from the current panel size. Runs
// on each resize of FramesPanel, after the lines are rebuilt and when the window is shown. Fonts
// are set first, because the label widths measured further down depend on them.
void TQSOEntryForm::LayoutLines()
{
  // The panel can be resized before the first lines exist, and the code below uses the first line
  // without a test.
  if (FLineEditFrames.empty()) {
    return;
  }
  const bool autoFont = IsChecked("AutoFontHeightMenu");
  const TEntryLinesLayout layout =
      EntryLinesLayout(FramesPanel->height(), LineCount(), autoFont, IsChecked("BigCallFieldMenu"),
                       CallLabel->sizeHint().height(), FramesPanel->logicalDpiY());
  if (autoFont) {
    std::vector<QWidget*> sized = {CallLabel, CallCaptionLabel, NextCallLabel};
    for (TLineEditFrame* frame : FLineEditFrames) {
      sized.insert(sized.end(), {frame->Dop1Edit, frame->Dop2Edit});
      if (frame->Dop1Label) {
        sized.insert(sized.end(), {frame->Dop1Label, frame->Dop2Label});
      }
    }
    for (QWidget* component : sized) {
      // Starts from the stored font and replaces only the size, so family and style stay as the
      // user chose them.
      QFont font = FontToQFont(ComponentFont(component));
      font.setPointSize(layout.FontSize);
      component->setFont(font);
    }
  }
  const int width = FramesPanel->width();
  CallLabelsPanel->setGeometry(0, 0, width, layout.CallLabelsHeight);
  // Each label column is as wide as its widest label, so the edits line up: first labels of 40, 55
  // and 30 pixels give 55 on all lines.
  int maxLabel1 = 0;
  int maxLabel2 = 0;
  for (TLineEditFrame* frame : FLineEditFrames) {
    if (frame->Dop1Label) {
      maxLabel1 = std::max(maxLabel1, frame->Dop1Label->sizeHint().width());
      maxLabel2 = std::max(maxLabel2, frame->Dop2Label->sizeHint().width());
    }
  }
  // The lines are stacked under the label strip. With a strip of 16, a call line of 30 and other
  // lines of 24, the tops are 16, 46 and 70.
  int top = layout.CallLabelsHeight;
  for (TLineEditFrame* frame : FLineEditFrames) {
    frame->Label1Width = maxLabel1;
    frame->Label2Width = maxLabel2;
    const int height = frame->FrameNumber == 0 ? layout.CallLineHeight : layout.LineHeight;
    frame->setGeometry(0, top, width, height);
    frame->LayoutControls();
    top += height;
  }
  for (QLabel* label : {CallLabel, CallCaptionLabel, NextCallLabel}) {
    label->adjustSize();
  }
  // Centres the labels in the strip: a strip of 20 and a label of 14 give 3. A label taller than
  // the strip starts at 0 instead of above the edge.
  const int labelTop = std::max((layout.CallLabelsHeight - CallLabel->height()) / 2, 0);
  CallLabel->move(CallEdit->x(), labelTop);
  // QRect::right() is the last pixel inside, so 1 leads past the label and 3 is the gap. A label
  // at 60 with a width of 25 ends at 84, and the caption starts at 88.
  CallCaptionLabel->move(CallLabel->geometry().right() + 1 + 3, labelTop);
  NextCallLabel->setVisible(FLineEditFrames.front()->Binding2.Visible);
  NextCallLabel->move(NextCallEdit->x(), labelTop);
  const int listTop = FLineEditFrames.front()->geometry().bottom() + 1;
  // The list reaches from below the call line to 3 pixels above the panel's end, but is at least
  // 20 high. A panel of 300 and a list top of 46 give 251.
  CallsListBox->setGeometry(CallEdit->x(), listTop, CallEdit->width(),
                            std::max(FramesPanel->height() - listTop - 3, 20));
}

// ------------------------------------------------------------ line bindings

const TEntryFieldBinding& TQSOEntryForm::BindingOf(const TEditQZ* Edit) const
{
  // An edit that belongs to no line gets a shared default binding, so the returned reference is
  // valid in that case too. Otherwise it points into the line and ends with it at the next
  // BuildLines.
  for (const TLineEditFrame* frame : FLineEditFrames) {
    if (Edit == frame->Dop2Edit) {
      return frame->Binding2;
    }
    if (Edit == frame->Dop1Edit) {
      return frame->Binding1;
    }
  }
  static const TEntryFieldBinding None;
  return None;
}

std::vector<TEditQZ*> TQSOEntryForm::TabOrderList() const
{
  std::vector<TEditQZ*> list;
  for (TLineEditFrame* frame : FLineEditFrames) {
    list.push_back(frame->Dop1Edit);
    list.push_back(frame->Dop2Edit);
  }
  // The stable sort keeps edits with equal Tags in screen order, line by line and the first edit
  // before the second.
  std::stable_sort(list.begin(), list.end(), [](TEditQZ* A, TEditQZ* B) { return A->Tags < B->Tags; });
  return list;
}

// ---------------------------------------------------------------- by log field

TEditQZ* TQSOEntryForm::FindEditForLogField(int FieldIdent) const
{
  // The topmost match wins when a field is bound twice. A second edit counts only while its
  // binding is visible, so a hidden one neither supplies nor receives text. Null means no line
  // shows the field.
  for (TLineEditFrame* frame : FLineEditFrames) {
    if (EditTag(frame->Dop1Edit) == FieldIdent) {
      return frame->Dop1Edit;
    }
    if (frame->Binding2.Visible && EditTag(frame->Dop2Edit) == FieldIdent) {
      return frame->Dop2Edit;
    }
  }
  return nullptr;
}

QString TQSOEntryForm::GetTextFromEditForLogField(int FieldIdent) const
{
  // Empty has two meanings here: the field is blank, or no line shows it.
  const TEditQZ* edit = FindEditForLogField(FieldIdent);
  return edit ? edit->Text() : QString();
}

// Writes to whichever edit shows the field and does nothing if there is none, or if OnlyIfEmpty is
// set and text is already there. NotUseOnChangeEvent selects SetFieldText, which hides the write
// from the call field's change handler; otherwise the write counts like typing. The cursor ends
// behind the text.
void TQSOEntryForm::SetTextForEditForLogField(int FieldIdent, const QString& Text, bool OnlyIfEmpty,
                                              bool NotUseOnChangeEvent)
{
  TEditQZ* edit = FindEditForLogField(FieldIdent);
  if (!edit || (OnlyIfEmpty && !edit->Text().isEmpty())) {
    return;
  }
  const QString text = EntryFieldText(FieldIdent, Text);
  if (NotUseOnChangeEvent) {
    SetFieldText(edit, text);
  } else {
    edit->SetText(text);
  }
  edit->SetSelStart(int(edit->Text().size()));
}

void TQSOEntryForm::GetVisibleLogFields(QStringList& Fields) const
{
  Fields.clear();
  // Starts at 1 because the call line is not part of the list.
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    // A negative tag is raised to 0, so the name look-up does not get an index below its range.
    Fields << GetFieldTagName(std::max(EditTag(FLineEditFrames[n]->Dop1Edit), 0));
    if (FLineEditFrames[n]->Binding2.Visible) {
      Fields << GetFieldTagName(std::max(EditTag(FLineEditFrames[n]->Dop2Edit), 0));
    }
  }
}

QString TQSOEntryForm::FindFieldNameForEdit(TEditQZ* Edit) const
{
  // Gives an empty name for null and for a tag outside 0 to FieldTagCount - 1.
  return Edit && EditTag(Edit) >= 0 && EditTag(Edit) < FieldTagCount ? GetFieldTagName(EditTag(Edit)) : QString();
}

// Puts a field back to its reset value. The call and the next call are left out, because this runs
// during typing and would wipe the text being entered.
void TQSOEntryForm::RestoreValueForEdit(TEditQZ* Edit)
{
  if (Edit != CallEdit && Edit != NextCallEdit) {
    SetFieldText(Edit, ResetValueForField(EditTag(Edit)));
  }
}

void TQSOEntryForm::SetFieldText(TEditQZ* Edit, const QString& Text)
{
  // Writing the same text again would only cost a repaint on every key.
  if (Edit->Text() == Text) {
    return;
  }
  // The old value is put back instead of false, so a write nested inside another one does not end
  // the outer one's protection early.
  const bool updating = FUpdating;
  FUpdating = true;
  Edit->SetText(Text);
  FUpdating = updating;
}

// ------------------------------------------------------------------ call input

void TQSOEntryForm::SetAutoInsertData(bool Value)
{
  // While this is off, CallEditChange neither resets the fields nor starts a look-up. The
  // underlined "Call" label shows the off state, and a click on it toggles.
  FAutoInsertData = Value;
  QFont font = CallLabel->font();
  font.setUnderline(!Value);
  CallLabel->setFont(font);
}

// The leading :: picks the free function; the method of the same name would hide it.
bool TQSOEntryForm::IsPortableCall() const
{
  return IsChecked("CheckPortableMenu") && ::IsPortableCall(CallEdit->Text());
}

void TQSOEntryForm::ResetEntry()
{
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    TLineEditFrame* frame = FLineEditFrames[n];
    // A binding with a ClearFlag other than 0 keeps its text from one call to the next.
    if (frame->Binding1.ClearFlag == 0) {
      RestoreValueForEdit(frame->Dop1Edit);
    }
    if (frame->Binding2.Visible && frame->Binding2.ClearFlag == 0) {
      RestoreValueForEdit(frame->Dop2Edit);
    }
  }
  // The reports are written after the general reset and whatever their ClearFlag is, so they match
  // the radio's current mode.
  const QString report = GetDefaultReport(ActiveEntryRadio().Mode);
  for (int field : {int(efRSTS), int(efRSTR)}) {
    if (TEditQZ* edit = FindEditForLogField(field)) {
      SetFieldText(edit, report);
    }
  }
}

// Handles a new call text. Sender is the edit for typing and deliberate writes, and null when the
// call is only processed again, as after a band or mode change; then CallChanged is not sent and
// the rotor does not turn.
void TQSOEntryForm::CallEditChange(QObject* Sender)
{
  if (AppState == asBusy || AppState == asClosing) {
    return;
  }
  // Each change stops the wait and starts it again below, so a fast typist causes one look-up
  // after the last key and not one per letter.
  SearchInLocalBaseTimer.stop();
  CallCaptionLabel->hide();
  CallCaptionLabel->clear();
  if (FAutoInsertData) {
    if (CallEdit->Text().isEmpty()) {
      // An emptied call field takes over the waiting next call, or else one from the queue.
      // SetFieldText keeps this from calling the method again; the rest of this pass then treats
      // the new text as the current call.
      if (NextCallEdit->isVisibleTo(this) && !NextCallEdit->Text().isEmpty()) {
        SetFieldText(CallEdit, NextCallEdit->Text());
        SetFieldText(NextCallEdit, QString());
      } else if (TakeQueuedCall) {
        // FPreviousCall still holds the call from before this change, since it is updated further
        // down.
        SetFieldText(CallEdit, TakeQueuedCall(FPreviousCall));
      }
      // A new call starts the one-key CW styles from their first message.
      CWModeStep() = 0;
    }
    CallsListBox->hide();
    // Runs before the look-up starts, so values found for the last call are gone before new ones
    // arrive.
    ResetEntry();
    // The call can also be changed from outside while the user works in another window, and then
    // the focus must not be pulled over.
    if (isActiveWindow()) {
      CallEdit->setFocus();
      if (IsChecked("AutoSetCursorEndCallMenu")) {
        CallEdit->SetSelStart(int(CallEdit->Text().size()));
      }
    }
    // The country status colour needs the spot machine's statuses; until it
    // is registered the call keeps its stored colour.
    CallEdit->SetColor(ColorToQColor(ComponentColor(CallEdit, clMoneyGreen)));
    if (!CallEdit->Text().isEmpty()) {
      SearchInLocalBaseTimer.start();
    }
    SendFieldToExtProg(QStringLiteral("Call"), CallEdit->Text());
  }
  FPreviousCall = CallEdit->Text();
  emit CallTextChanged(CallEdit->Text());
  if (Sender) {
    emit CallChanged(CallEdit->Text(), ActiveEntryRadio().RxFreqHz);
  }
  // Typed calls and spot picks both arrive here; the active call tells
  // which of the rotor's two switches applies.
  int heading = 0;
  // Turns only for a real call change, with a rotor connected and a heading known for the call.
  if (Sender && RotorConnected() && EntryBeamHeading(CallEdit->Text().toUpper(), heading)) {
    AutoRotate(ActiveCall().GetQSOEntryCall(), heading, ActiveCall().QSOEntryCallFromSpot());
  }
  InfoLabelsCaption();
  CallEdit->update();
}

void TQSOEntryForm::ClearInfoLabes()
{
  for (QLabel* label : {CountryLabel, AzDistLatLonLabel, WAZITUSunSetLabel}) {
    label->clear();
  }
  for (QLabel* panel : BottomPanels) {
    panel->clear();
  }
}

// Country, distance, sun times, status panels and map position come from one calculation over the
// call and the locator field, so they agree with each other.
void TQSOEntryForm::InfoLabelsCaption()
{
  const TCallInfoTexts texts =
      MakeCallInfoTexts(CallEdit->Text(), GetTextFromEditForLogField(efWWLoc), P150C, RotorConnected(), NowUTC());
  CountryLabel->setText(texts.CountryLabel);
  AzDistLatLonLabel->setText(texts.AzDistLatLon);
  WAZITUSunSetLabel->setText(texts.WAZITUSunSet);
  BottomPanels[0]->setText(texts.Panel0);
  BottomPanels[1]->setText(texts.Panel1);
  BottomPanels[2]->setText(texts.Panel2);
  ShowDXOnMaps(CallEdit->Text(), texts.MapLat, texts.MapLon);
}

void TQSOEntryForm::SearchInLocalBaseTimerTimer()
{
  // One look-up at a time: a running one is told to end, and the timer
  // tries again at its next tick.
  if (FQSOEntryDataThread && !FQSOEntryDataThread->Finished()) {
    FQSOEntryDataThread->Terminate();
    if (!SearchInLocalBaseTimer.isActive()) {
      SearchInLocalBaseTimer.start();
    }
    return;
  }
  // From here on no retry is needed, so the repeating timer is stopped.
  SearchInLocalBaseTimer.stop();
  const QString call = CallEdit->Text();
  // Two characters such as "K1" are too few for a look-up; what the last one left on screen is
  // hidden. "K1A" is searched.
  if (call.size() < 3) {
    CallCaptionLabel->hide();
    CallCaptionLabel->clear();
    CallsListBox->hide();
    return;
  }
  // The flag lasts for one look-up. TakeCallFromList clears it so the list does not open again
  // right after a pick, and it is set again once the request has been built.
  IsShowDropDownCall = IsShowDropDownCall && IsChecked("DropDownCallMenu");
  StartLookup(call);
  IsShowDropDownCall = true;
}

// Gathers everything the thread needs into a request by value, so the thread does not read the
// fields while the user types on.
void TQSOEntryForm::StartLookup(const QString& Call)
{
  const TEntryRadioState radio = ActiveEntryRadio();
  TEntryLookupRequest request;
  request.Call = Call;
  request.Band = GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0);
  request.Mode = radio.Mode;
  request.ShowDropDownCall = IsShowDropDownCall;
  // Without an open log the log file and table in the request stay unset.
  if (!FModule.LogName().isEmpty()) {
    request.LogFile = FModule.LogConnection.FileName();
    request.LogTable = FModule.LogName();
  }
  request.CallBookFile = FModule.DataFolder() + QStringLiteral("/DATA/CallBook.mdb");
  AddLocalSearchSources(request);
  if (TDataBaseModule* module = DataBaseModule()) {
    // The lambda holds the module by pointer, so the module has to outlive the look-up.
    request.IsUserOf = [module](const QString& C, bool& LoTW, bool& EQSL, bool& Hamlog) {
      module->IsUserOf(C, LoTW, EQSL, Hamlog);
    };
  }
  // Assigning destroys the previous thread object; the only caller shown has checked that it is
  // finished.
  FQSOEntryDataThread = std::make_unique<TFindDataForCallThread>(
      this, std::move(request), [this](const TEntryLookupResult& Result) { ApplyLookupResult(Result); });
  FQSOEntryDataThread->Start();
}

void TQSOEntryForm::ApplyLookupResult(const TEntryLookupResult& Result)
{
  // A result for a call the field no longer shows came too late.
  if (Result.Call != CallEdit->Text()) {
    return;
  }
  // The red of a worked call gives way when the country colour option is on. CallEditChange puts
  // the stored colour back at the next change.
  if (Result.WorkedOnBandMode && !IsChecked("ColorForCountryMenu")) {
    CallEdit->SetColor(WorkedRed);
    MarkDupeInDigitalCallBox(Result.Call);
  }
  // These fills count as typing, so change handlers run for them; fills marked OnlyIfEmpty leave
  // alone what the user has already entered.
  for (const TEntryLookupFill& fill : EntryLookupFills(Result, IsPortableCall())) {
    SetTextForEditForLogField(fill.Field, fill.Text, fill.OnlyIfEmpty, false);
  }
  CallsListBox->clear();
  if (!Result.Calls.isEmpty()) {
    CallsListBox->addItems(Result.Calls);
    const QRect call = CallEdit->geometry();
    const int top = FLineEditFrames.front()->geometry().bottom() + 1;
    CallsListBox->setGeometry(call.left(), top, call.width(), std::max(FramesPanel->height() - top - 3, 20));
    CallsListBox->show();
    CallsListBox->raise();
  } else {
    CallsListBox->hide();
  }
  // Services "LoTW" and "eQSL" are shown as "(LoTW, eQSL)" next to the call label.
  CallCaptionLabel->setText(Result.Services.isEmpty() ? QString() : "(" + Result.Services.join(", ") + ")");
  CallCaptionLabel->setVisible(!Result.Services.isEmpty());
}

// The item is fetched before the list is hidden and its text then goes in as if typed, which
// starts a look-up for the full call.
void TQSOEntryForm::TakeCallFromList()
{
  const QListWidgetItem* item = CallsListBox->currentItem();
  CallsListBox->hide();
  CallEdit->setFocus();
  if (item) {
    // Holds back the drop-down for the look-up that the next line sets off.
    IsShowDropDownCall = false;
    CallEdit->SetText(item->text());
  }
  CallEdit->SetSelStart(int(CallEdit->Text().size()));
}

void TQSOEntryForm::ClearCall()
{
  CallEdit->SetText(QString());
  // Before the first show the change handler is not attached, so the reset is run by hand.
  if (!FCallChangeAttached) {
    CallEditChange(nullptr);
  }
}

// ---------------------------------------------------------------------- saving

TEntryFieldTexts TQSOEntryForm::EntryFieldTexts() const
{
  TEntryFieldTexts texts;
  texts << qMakePair(int(efCall), CallEdit->Text());
  // The call has been added above, and the next call is left out because it is not part of this
  // contact. Hidden second edits are skipped as well.
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    texts << qMakePair(EditTag(FLineEditFrames[n]->Dop1Edit), FLineEditFrames[n]->Dop1Edit->Text());
    if (FLineEditFrames[n]->Binding2.Visible) {
      texts << qMakePair(EditTag(FLineEditFrames[n]->Dop2Edit), FLineEditFrames[n]->Dop2Edit->Text());
    }
  }
  return texts;
}

bool TQSOEntryForm::RunChecks() const
{
  return CheckEntryFields(CallEdit->Text(), GetTextFromEditForLogField(efState), GetTextFromEditForLogField(efCounty),
                          GetTextFromEditForLogField(efIOTA), IsChecked("CheckStateCountyMenu"));
}

// Gives the result of the insert, or -1 when a check fails or the date dialog is cancelled;
// nothing is written in those two cases.
qint64 TQSOEntryForm::InsertSave()
{
  if (!RunChecks()) {
    return -1;
  }
  TQSOEntrySaver saver(FModule, FSave);
  // ShowSetDateTimeDialog is a callback set from outside, so it is tested before use; unset, the
  // contact is saved without the dialog.
  if (IsChecked("SetDateTimeQSOMenu") && ShowSetDateTimeDialog) {
    TEntryDateTimeBandMode values;
    if (!ShowSetDateTimeDialog(values)) {
      return -1;
    }
    return saver.InsertQSO(EntryFieldTexts(), ActiveEntryRadio(), &values);
  }
  return saver.InsertQSO(EntryFieldTexts(), ActiveEntryRadio(), nullptr);
}

qint64 TQSOEntryForm::EditSave()
{
  if (!RunChecks()) {
    return -1;
  }
  TQSOEntrySaver saver(FModule, FSave);
  TEntryDateTimeBandMode values;
  // Null values are passed on when the option is off or the dialog is cancelled; a cancel here
  // does not stop the update as it does in InsertSave.
  const bool dialog = IsChecked("SetDateTimeQSOMenu") && ShowSetDateTimeDialog && ShowSetDateTimeDialog(values);
  return saver.UpdateQSO(FEditKey, EntryFieldTexts(), ActiveEntryRadio(), dialog ? &values : nullptr);
}

// Saves the entry as a new contact or over the edited one and gives a negative value if nothing
// was saved. The local spot and the call book entry are sent off before the save, so they happen
// even if it fails afterwards.
qint64 TQSOEntryForm::SaveQSO()
{
  qint64 result = -1;
  if (!CallEdit->Text().isEmpty()) {
    if (IsChecked("AutoInsertCallToSpotMenu")) {
      emit LocalSpotRequested(CallEdit->Text(), ActiveEntryRadio().Mode, ActiveEntryRadio().RxFreqHz);
    }
    if (IsChecked("SaveToInternalCallbookWhenSaveMenu")) {
      AddCallDataToInternalCallbookButtonClick();
    }
    // A failure in the log layer is shown to the user and turned into -1, so the typed fields stay
    // and the save can be tried again.
    try {
      result = FEditMode ? EditSave() : InsertSave();
    } catch (const std::exception& E) {
      MSG(QStringLiteral("The QSO was not saved: ") + QString::fromUtf8(E.what()), QStringLiteral("Error!"),
          mbOK | mbIconError);
      result = -1;
    }
  }
  // Must come before ClearCall, because the fields are reset only while auto insert is on.
  SetAutoInsertData(true);
  // In edit mode the saved record stays on screen; otherwise the entry is emptied and
  // CallEditChange may bring in the next waiting call.
  if (result >= 0 && !FEditMode) {
    ClearCall();
  }
  return result;
}

void TQSOEntryForm::SaveButtonClick(QObject* Sender)
{
  const qint64 key = SaveQSO();
  // Only a contact that really got a key can be marked for printing, and only the print button
  // asks for it.
  if (key >= 0 && Sender && Sender->objectName() == QLatin1String("SaveAndToPrintButton")) {
    TQSOEntrySaver(FModule, FSave).MarkForPrint(key);
  }
}

void TQSOEntryForm::LoadRecord()
{
  TLogRecord values;
  if (FEditKey < 0 || !ReadLogRow(FModule, FEditKey, values)) {
    return;
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    for (TEditQZ* edit : {frame->Dop1Edit, frame->Dop2Edit}) {
      // Field 0 is the row's key, as MoveEditRecord reads it, so it is not shown in an edit.
      // Hidden second edits keep their text.
      if (EditTag(edit) > 0 && EditTag(edit) < FieldTagCount && (edit == frame->Dop1Edit || frame->Binding2.Visible)) {
        // Written without the change handler, or loading the call would reset the other fields and
        // start a look-up.
        SetFieldText(edit, values[size_t(EditTag(edit))].toString());
      }
    }
  }
  CallEdit->setFocus();
  CallEdit->SetSelStart(int(CallEdit->Text().size()));
  InfoLabelsCaption();
}

void TQSOEntryForm::MoveEditRecord(int Step)
{
  // The target row is held inside the log: from row 4 of 10 a step of 10 asks for 14 and gives 9,
  // the last. For an empty log the range shrinks to row 0, and MoveTo decides.
  const int row = std::clamp(FModule.RecNo() + Step, 0, std::max(FModule.RecordCount() - 1, 0));
  if (!FModule.MoveTo(row)) {
    return;
  }
  TLogRecord values;
  FModule.LogDataSet.GetRecord(values);
  // The edit follows the row's key and not its position, so the save reaches the same row if
  // positions shift.
  FEditKey = values[0].toLongLong();
  LoadRecord();
}

// Switches between entering new contacts and editing stored ones. Edit mode colours the info panel
// and loads the last record; leaving it forgets the key, restores the caption and clears the
// entry.
void TQSOEntryForm::SetEditMode(bool Value)
{
  FEditMode = Value;
  QPalette palette = InfoPanel->palette();
  if (Value) {
    palette.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));  // clSkyBlue
    InfoPanel->setPalette(palette);
    SetCaption(QStringLiteral("Edit mode!"));
    MoveEditRecord(FModule.RecordCount());  // the last record
    return;
  }
  InfoPanel->setPalette(QPalette());
  FEditKey = -1;
  // FEditMode is already false here, so this writes the normal caption at once instead of at the
  // next tick.
  SetDateTimerTimer();
  ClearCall();
}

// ------------------------------------------------------------------ the radio

void TQSOEntryForm::GlobalCatProc()
{
  const TEntryRadioState radio = ActiveEntryRadio();
  FreqLabel->setText(FreqText(radio.TxFreqHz));
  BandLabel->setText(GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0));
  // The reports are rewritten only when the mode really changes, so a report the user typed
  // survives a mere change of frequency.
  if (ModeLabel->text() != radio.Mode) {
    ModeLabel->setText(radio.Mode);
    const QString report = GetDefaultReport(radio.Mode);
    if (!report.isEmpty()) {
      SetTextForEditForLogField(efRSTS, report, false, false);
      SetTextForEditForLogField(efRSTR, report, false, false);
    }
  }
  SetCWSpeedLabel();
}

void TQSOEntryForm::BandChangeProc()
{
  // Processes the call again, because whether it was worked before depends on the band. The null
  // sender keeps the rotor still and sends no CallChanged.
  CallEditChange(nullptr);
}

void TQSOEntryForm::ModeChangeProc()
{
  // The mode label and reports are brought up to date first, then the call is looked up again for
  // the new mode.
  GlobalCatProc();
  CallEditChange(nullptr);
}

void TQSOEntryForm::SetCWSpeedLabel()
{
  const bool show = ActiveEntryRadio().Mode == QLatin1String("CW") && IsChecked("ShowCWSpeedMenu");
  CWSpeedLabel->setVisible(show);
  // The CW window's speed, while it is open.
  const TCWForm* cw = CWForm();
  // A speed of 28 is shown as "[28]"; the text is empty in other modes or while the CW window does
  // not exist.
  CWSpeedLabel->setText(show && cw != nullptr ? "[" + QString::number(cw->Speed()) + "]" : QString());
}

void TQSOEntryForm::SetDateTimerTimer()
{
  if (FEditMode) {
    SetCaption(QStringLiteral("Edit mode!"));
    return;
  }
  const QDateTime now = NowUTC();
  // The long time format ends with the time zone; cutting at the first space turns "14:05:09 UTC"
  // into "14:05:09".
  SetCaption(QStringLiteral("Radio") + QString::number(ActiveEntryRadio().NumberRadio) + QStringLiteral(" (") +
             QLocale().toString(now.date(), QLocale::ShortFormat) + " " +
             QLocale().toString(now.time(), QLocale::LongFormat).section(u' ', 0, 0) + ")");
}

void TQSOEntryForm::TuneBy(qint64 StepHz)
{
  // The sum is done in signed numbers, so stepping down cannot wrap around: 50 Hz less a step of
  // 100 gives -50, which is raised to 0.
  const auto current = qint64(ActiveEntryRadio().RxFreqHz);
  if (!SetEntryRxFreq(quint64(std::max<qint64>(current + StepHz, 0)), FViewSettings)) {
    SetEntryRxFreq(0, FViewSettings);
  }
  GlobalCatProc();
}

void TQSOEntryForm::FormMouseWheelDown()
{
  TuneBy(-FStepFreq);
}

void TQSOEntryForm::FormMouseWheelUp()
{
  TuneBy(FStepFreq);
}

void TQSOEntryForm::wheelEvent(QWheelEvent* Event)
{
  const int delta = Event->angleDelta().y();
  // Sideways scrolling has no vertical delta and goes to the base class, as does a wheel event
  // outside the window.
  if (!frameGeometry().contains(Event->globalPosition().toPoint()) || delta == 0) {
    TCaptionPanelForm::wheelEvent(Event);
    return;
  }
  // Each event tunes by one FStepFreq; the size of the delta does not matter, only its sign.
  delta < 0 ? FormMouseWheelDown() : FormMouseWheelUp();
  Event->accept();
}

// Sees the events of the watched child widgets before they do; true stops an event there. The
// special labels are tested before the general label and edit cases, because a rotor panel or the
// call label would otherwise be taken for the label of a line.
bool TQSOEntryForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == CallsListBox) {
    if (Event->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(Event)->key();
      CallsListKeyDown(key);
      // CallsListKeyDown sets the key to 0 when it has used it; other keys go on to the list, for
      // example to move the selection.
      return key == 0;
    }
    if (Event->type() == QEvent::FocusOut) {
      CallsListBox->hide();
    }
    return false;
  }
  if (Watched == FramesPanel) {
    if (Event->type() == QEvent::Resize) {
      LayoutLines();
    }
    return false;
  }
  if (Watched == BottomPanels[0]) {
    return RotorPanelEvent(Event);
  }
  // Only direct children of the panel are matched, which covers the labels BuildFreqPanel created.
  if (Watched == FreqPanel || (Watched->parent() == FreqPanel && Watched->isWidgetType())) {
    return FreqPanelEvent(Watched, Event);
  }
  const bool ctrlPress = Event->type() == QEvent::MouseButtonPress &&
                         static_cast<QMouseEvent*>(Event)->modifiers().testFlag(Qt::ControlModifier);
  if (Watched == CallLabel) {
    if (ctrlPress) {
      SetLogField(CallLabel);
      return true;
    }
    if (Event->type() == QEvent::MouseButtonPress) {
      SetAutoInsertData(!FAutoInsertData);  // CallLabelClick
    }
    return false;
  }
  if (auto* label = qobject_cast<QLabel*>(Watched); label && ctrlPress) {
    // The first label of a line opens "Set field" for its field.
    if (TLineEditFrame* frame = FrameOf(label); frame && label == frame->Dop1Label) {
      SetLogField(frame->Dop1Edit);
      return true;
    }
    return false;
  }
  auto* edit = dynamic_cast<TEditQZ*>(Watched);
  if (!edit) {
    return false;
  }
  if (ctrlPress) {
    SetLogField(edit);
    return true;
  }
  switch (Event->type()) {
    case QEvent::KeyPress:
      // The grave accent types nothing in any field, so the key filters drop
      // it; the window still takes it as its clear key.
      if (static_cast<QKeyEvent*>(Event)->key() == GraveAccentKey) {
        int key = GraveAccentKey;
        FormKeyDown(edit, key, static_cast<QKeyEvent*>(Event)->modifiers());
        // If the window did not use the key, it goes on to the filters and the field as usual.
        return key == 0;
      }
      break;
    case QEvent::Wheel:
      // Tunes the radio even while the pointer is over a field.
      wheelEvent(static_cast<QWheelEvent*>(Event));
      return true;
    case QEvent::FocusIn:
      if (edit != CallEdit && edit != NextCallEdit) {
        FieldEnter(edit);
      }
      break;
    case QEvent::FocusOut:
      // The list stays open when the focus went to the list itself; hiding it then would close it
      // before a call could be picked.
      if (edit == CallEdit && !CallsListBox->hasFocus()) {
        CallsListBox->hide();
      } else if (edit != NextCallEdit) {
        FieldExit(edit);
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (edit != CallEdit) {
        FieldDblClick(edit);
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

// ------------------------------------------------------------------- life cycle

void TQSOEntryForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  ApplyPanelVisibility();
  QList<QPair<int, TEntryFieldBinding>> fields;
  for (TLineEditFrame* frame : FLineEditFrames) {
    fields << qMakePair(frame->FrameNumber, frame->Binding1) << qMakePair(frame->FrameNumber, frame->Binding2);
  }
  // Warns about fields the binding check reports as doubled; FindEditForLogField would reach only
  // the first of two such edits.
  for (const QString& warning : DoubledFieldWarnings(fields)) {
    MSG(warning, QStringLiteral("Warning!"), mbOK | mbIconError);
  }
  // From now on changes of the call field are processed; until here the window was only being
  // filled.
  FCallChangeAttached = true;
  SetRadioMenu();
  GlobalCatProc();
  InfoLabelsCaption();
  SetDateTimerTimer();
  SetDateTimer.start();
  LayoutLines();
}

void TQSOEntryForm::closeEvent(QCloseEvent* Event)
{
  TCaptionPanelForm::closeEvent(Event);
  // A refused close keeps the window. The deletion is left to the event loop, so the close event
  // can finish first.
  if (Event->isAccepted()) {
    deleteLater();
  }
}

void TQSOEntryForm::changeEvent(QEvent* Event)
{
  TCaptionPanelForm::changeEvent(Event);
  // Activation changes are reported for losing the focus too, so only the gain counts, and only
  // while the program is in its running state.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow() && AppState == asRunning) {
    emit Activated();
  }
}

TQSOEntryForm* QSOEntryForm()
{
  return GQSOEntryForm.data();
}

void ShowRotorState()
{
  // Does nothing while no entry window exists, so the rotor code need not check first.
  if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && entry->BottomPanel != nullptr) {
    entry->BottomPanel->update();
  }
}

void OpenSendEMailWindow(const QString& Address)
{
  TQZIniFile* mainIni = MainIniFile();
  QWidget* mainForm = ApplicationMainForm();
  // The mail window needs the main settings and a parent; without either one no window opens.
  if (mainIni == nullptr || mainForm == nullptr) {
    return;
  }
  auto* mail = new TSMTPForm(*mainIni, mainForm);
  mail->setAttribute(Qt::WA_DeleteOnClose);
  mail->ToEdit->setText(Address);
  mail->show();
}

namespace {

// The dialog's starting state: the log's current QSO, the active radio.
TQSOEntryDateTimeSource EntryDateTimeSource(TLogDataModule& Module)
{
  TQSOEntryDateTimeSource source;
  // A missing or null field leaves the dialog's own default. Dates and times are stored in the log
  // as serial numbers and converted here.
  if (const TLogField* date = Module.LogDataSet.FindField(QStringLiteral("DateQSO")); date && !date->Value().isNull()) {
    source.LastQSODate = SerialToDate(date->Value().toDouble());
  }
  if (const TLogField* time = Module.LogDataSet.FindField(QStringLiteral("TimeQSO")); time && !time->Value().isNull()) {
    source.LastQSOTime = SerialToDateTime(time->Value().toDouble()).time();
  }
  const TEntryRadioState radio = ActiveEntryRadio();
  source.FreqTxHz = radio.TxFreqHz;
  source.RadioMode = radio.Mode;
  source.BandDisplay = GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0);
  return source;
}

bool ShowEntryDateTimeDialog(QWidget* Entry, TLogDataModule& Module, TQZIniFile* ViewSettings,
                             TEntryDateTimeBandMode& Values)
{
  TSetQSOEntryDateTimeForm dialog(EntryDateTimeSource(Module), ViewSettings, Entry);
  // On Cancel Values is left untouched and the caller gets false.
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  const TQSOEntryDateTimeValues chosen = dialog.Values();
  // Date and time go back as separate serial numbers, the form in which the log holds them.
  Values.BeginDate = DateToSerial(chosen.BeginDate);
  Values.BeginTime = TimeToSerial(chosen.BeginTime);
  Values.EndDate = DateToSerial(chosen.EndDate);
  Values.EndTime = TimeToSerial(chosen.EndTime);
  Values.Band = chosen.Band;
  Values.FreqMHz = chosen.Freq;
  Values.Mode = chosen.Mode;
  Values.SubMode = chosen.SubMode;
  return true;
}

}  // namespace

// Registers how the window is created; nothing is built yet. The callbacks are copied and asked at
// creation time, so a log opened later is still found. Radio is kept as a bare pointer and must
// outlive the window.
void RegisterQSOEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                          std::function<TQZIniFile*()> ViewSettingsOf, TEntryRadio* Radio, TConnectQSOEntry Connect)
{
  RegisterFormClass(QStringLiteral("TQSOEntryForm"), [=](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TQSOSave* save = SaveOf ? SaveOf() : nullptr;
    // There is one entry window at a time: a second request gets the existing one. Without a log
    // or a save object the result is null unless a window is already there.
    if (!module || !save || GQSOEntryForm) {
      return GQSOEntryForm.data();
    }
    TQZIniFile* viewSettings = ViewSettingsOf ? ViewSettingsOf() : nullptr;
    auto* entry = new TQSOEntryForm(*module, *save, viewSettings, Radio, Owner);
    if (Connect) {
      Connect(*entry);
    }
    // The callback is stored in the window it points to, so entry cannot go stale; the log module
    // and the settings must outlive the window.
    entry->ShowSetDateTimeDialog = [entry, module, viewSettings](TEntryDateTimeBandMode& Values) {
      return ShowEntryDateTimeDialog(entry, *module, viewSettings, Values);
    };
    entry->TakeQueuedCall = TakeCallFromQueue;
    return entry;
  });
}
