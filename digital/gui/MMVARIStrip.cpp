/*
 * Builds the operating strip of an MMVARI engine: buttons, carrier boxes, a spectrum view and
 * their menus. The widgets are made once and stay hidden until Attach hands over an engine; only a
 * pointer to it is kept, so Detach has to run before that engine goes away. Operator actions go to
 * the engine, its control or the terminal, and Refresh then reads the control's state back into
 * the widgets, so the control decides what is shown, not the button that was clicked. A right
 * click on the spectrum stores the frequencies under the mouse, and the popup's TX, notch, note
 * and channel actions work on those stored values.
 */
#include "digital/gui/MMVARIStrip.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "controls/gui/FFTPanelQZ.h"
#include "digital/DigitalTerminal.h"
#include "digital/MMVARIEngine.h"
#include "digital/MMVARITerminal.h"
#include "digital/RadioSpectrum.h"
#include "digital/gui/ChanelForm.h"
#include "digital/gui/ColorFFTForm.h"
#include "digital/gui/SetupMMVARIForm.h"
#include "station/gui/SoundMixerSetup.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Presets offered by both carrier boxes; the boxes are editable, so other values can be typed.
const char* const CarrierItems[] = {"500", "800", "1000", "1200", "1350", "1500", "1750", "2000", "2210"};
// In step with WidthButtons: button i sets WidthTags[i], and Refresh checks the button whose tag
// equals the panel's width.
constexpr int WidthTags[] = {3000, 2000, 1000, 500};
// Has to lie within AlignEdit's range of 300 to 2700, since a spin box clamps what it is given.
constexpr int AlignDefault = 1500;
// A speed list entry is the control's speed within this.
constexpr double SpeedTolerance = 0.0001;

// A speed with "." as decimal point, whatever the locale.
QString SpeedCaption(double Speed)
{
  // Six significant digits without trailing zeros: 50.0 gives "50", 45.4545454 gives "45.4545".
  return QString::number(Speed, 'g', 6);
}

// The panel's layout is always a QGridLayout, which Grid() relies on.
QWidget* SubPanel(QWidget* Parent, const char* Name)
{
  auto* panel = new QFrame(Parent);
  panel->setObjectName(QString::fromLatin1(Name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  return panel;
}

// The cast is unchecked, so Panel must come from SubPanel.
QGridLayout* Grid(QWidget* Panel)
{
  return static_cast<QGridLayout*>(Panel->layout());
}

// The state is set before the caller connects anything, so the initial check does not run a
// handler. CreateStripMenu needs this: LayOutPanels reads all four items, which do not exist yet
// while the first is being made.
QAction* CheckItem(QMenu* Menu, const char* Name, const char* Caption, bool Checked)
{
  QAction* item = Menu->addAction(QString::fromLatin1(Caption));
  item->setObjectName(QString::fromLatin1(Name));
  item->setCheckable(true);
  item->setChecked(Checked);
  return item;
}

// Shows a state without the button emitting toggled, so that displaying the control's state cannot
// be mistaken for an operator's action.
void SetCheckedQuietly(QAbstractButton* Button, bool Checked)
{
  const QSignalBlocker blocker(Button);
  Button->setChecked(Checked);
}

}  // namespace

// A null Radio is replaced by the one from MakeActiveEngineRadio, so FRadio is taken from one
// source or the other. Terminal is held by reference and has to outlive the strip. No engine is
// involved yet; the strip ends up hidden and waits for Attach.
TMMVARIStrip::TMMVARIStrip(TDigitalTerminal& Terminal, std::unique_ptr<TEngineRadio> Radio, QWidget* Parent)
    : QWidget(Parent), FTerminal(Terminal), FRadio(Radio != nullptr ? std::move(Radio) : MakeActiveEngineRadio())
{
  setObjectName(QStringLiteral("MMVARIStrip"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  RXTXPanel = CreateRXTXPanel();
  BPFPanel = CreateBPFPanel();
  CarrierPanel = CreateCarrierPanel();
  FFTPanel = CreateFFTPanel();
  for (QWidget* panel : {RXTXPanel, BPFPanel, CarrierPanel, FFTPanel}) {
    row->addWidget(panel);
  }
  row->addStretch(1);
  layout->addLayout(row);

  auto* spectrum = new QHBoxLayout;
  spectrum->setSpacing(2);
  FFTPanelQZ = new TFFTPanelQZ(this);
  FFTPanelQZ->setObjectName(QStringLiteral("FFTPanelQZ"));
  FFTPanelQZ->setMinimumHeight(90);
  spectrum->addWidget(FFTPanelQZ, 1);
  // The control draws its level meter here; without a modem it stays empty.
  XMMVLvl = new QFrame(this);
  XMMVLvl->setObjectName(QStringLiteral("XMMVLvl"));
  XMMVLvl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  XMMVLvl->setFixedWidth(12);
  spectrum->addWidget(XMMVLvl);
  layout->addLayout(spectrum);

  CreateSpectrumMenu();
  CreateStripMenu();
  ModePopupMenu = new QMenu(this);
  SpeedPopupMenu = new QMenu(this);
  // Opens on the press, while the panel's mouse frequencies still belong to the clicked spot.
  FFTPanelQZ->OnMouseDown = [this](TFFTPanelQZ*, QMouseEvent* Event) {
    if (Event->button() == Qt::RightButton) {
      PopupSpectrumMenu(Event->globalPosition().toPoint());
    }
  };
  // A click in the spectrum can change the control's carriers, so the boxes are read again on
  // release.
  FFTPanelQZ->OnMouseUp = [this](TFFTPanelQZ*, QMouseEvent*) { Refresh(); };
  // The waterfall speed is stored as soon as it changes, whereas wheel step and width are stored
  // in Detach.
  FFTPanelQZ->OnWaterfallSpeedChange = [](TFFTPanelQZ* Sender) {
    StoreWaterfallSpeed(ViewIniFile(), Sender->WaterfallSpeed());
  };
  // Undone in the destructor with the same pointer.
  RegisterFFTPanel(FFTPanelQZ);
  hide();
}

// The panel is a child widget, deleted by QWidget's destructor after the members, FSource among
// them, are already gone. It must therefore drop its pointer to the source here, and leave the
// registry while it still exists.
TMMVARIStrip::~TMMVARIStrip()
{
  UnregisterFFTPanel(FFTPanelQZ);
  FFTPanelQZ->SetMMVARI(nullptr);
}

QToolButton* TMMVARIStrip::MakeButton(const QString& Caption, QWidget* Parent, bool Checkable)
{
  auto* button = new QToolButton(Parent);
  button->setText(Caption);
  button->setCheckable(Checkable);
  // A click leaves the keyboard focus where it was, so typing in another field goes on.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// ---- Sub-panels

QWidget* TMMVARIStrip::CreateRXTXPanel()
{
  QWidget* panel = SubPanel(this, "RXTXPanel");
  QGridLayout* grid = Grid(panel);
  TXButton = MakeButton(QStringLiteral("TX"), panel, false);
  TXButton->setObjectName(QStringLiteral("TXButton"));
  QToolButton* txOff = MakeButton(QStringLiteral("TXOFF"), panel, false);
  AFCButton = MakeButton(QStringLiteral("AFC"), panel);
  NETButton = MakeButton(QStringLiteral("NET"), panel);
  ATCButton = MakeButton(QStringLiteral("ATC"), panel);
  int column = 0;
  for (QToolButton* button : {TXButton, txOff, AFCButton, NETButton, ATCButton}) {
    grid->addWidget(button, 0, column++);
  }
  // The strip does not start transmitting itself; it calls OnTXButton if one is set. TXOFF, in
  // contrast, goes straight to the terminal.
  connect(TXButton, &QToolButton::clicked, this, [this] {
    if (OnTXButton) {
      OnTXButton();
    }
  });
  connect(txOff, &QToolButton::clicked, this, [this] { FTerminal.RX_Now(); });
  // Runs the button through StatusPanelClick, the same path as a click on an indicator with that
  // number. The empty QPoint does no harm, as only panels 1 and 2 open a menu at a position. The
  // button has already flipped itself by then; the Refresh at the end sets it to what the control
  // really reports.
  const auto toggle = [this](QToolButton* Button, int Panel) {
    connect(Button, &QToolButton::clicked, this,
            [this, Panel] { StatusPanelClick(Panel, QPoint(), FTerminal.Radios().TxOn()); });
  };
  toggle(AFCButton, 7);
  toggle(NETButton, 8);
  toggle(ATCButton, 9);

  ModeCombo = new QComboBox(panel);
  ModeCombo->setObjectName(QStringLiteral("ModeCombo"));
  ModeCombo->setToolTip(QStringLiteral("Mode"));
  SpeedCombo = new QComboBox(panel);
  SpeedCombo->setObjectName(QStringLiteral("SpeedCombo"));
  SpeedCombo->setToolTip(QStringLiteral("Speed"));
  TimingEdit = new QSpinBox(panel);
  TimingEdit->setObjectName(QStringLiteral("TimingEdit"));
  TimingEdit->setToolTip(QStringLiteral("Timing"));
  TimingEdit->setRange(-25000, 25000);
  TimingEdit->setSingleStep(100);
  grid->addWidget(ModeCombo, 1, 0, 1, 2);
  grid->addWidget(SpeedCombo, 1, 2, 1, 2);
  grid->addWidget(TimingEdit, 1, 4);
  // activated comes only from the operator's choice, not from setCurrentIndex, so the Refresh
  // called here cannot trigger it again. The same holds for the speed box below.
  connect(ModeCombo, &QComboBox::activated, this, [this](int Index) {
    if (FEngine != nullptr) {
      FEngine->SelectMode(Index);
      Refresh();
    }
  });
  connect(SpeedCombo, &QComboBox::activated, this, [this](int Index) {
    if (FEngine != nullptr) {
      FEngine->SelectSpeed(Index);
      Refresh();
    }
  });
  // valueChanged also fires for values set by code, hence the signal blocker in OnTiming. Refresh
  // disables the box while ATC is on, and the isEnabled test then keeps its value from reaching
  // the control.
  connect(TimingEdit, &QSpinBox::valueChanged, this, [this](int Value) {
    if (FEngine != nullptr && TimingEdit->isEnabled()) {
      FEngine->Control().SetdwATC(Value);
    }
  });
  return panel;
}

QWidget* TMMVARIStrip::CreateBPFPanel()
{
  QWidget* panel = SubPanel(this, "BPFPanel");
  // A button group is exclusive by default, so one filter button stays checked. The ids 0 to 3 are
  // what SetBPFButton receives; Attach passes the checked one on to a newly attached engine.
  auto* group = new QButtonGroup(panel);
  const char* const captions[] = {"OFF", "500", "300", "100"};
  for (int i = 0; i < 4; ++i) {
    QToolButton* button = MakeButton(QString::fromLatin1(captions[i]), panel);
    button->setObjectName(QStringLiteral("BPF%1Button").arg(i));
    button->setToolTip(i == 0 ? QStringLiteral("No band-pass filter")
                              : QStringLiteral("Band-pass filter +/- %1 Hz").arg(captions[i]));
    button->setChecked(i == 0);
    group->addButton(button, i);
    // Two buttons to a row: i = 2 ("300") lands in row 1, column 0.
    Grid(panel)->addWidget(button, i / 2, i % 2);
    BPFButtons[size_t(i)] = button;
  }
  connect(group, &QButtonGroup::idClicked, this, [this](int Index) {
    if (FEngine != nullptr) {
      FEngine->SetBPFButton(Index);
    }
  });
  return panel;
}

QWidget* TMMVARIStrip::CreateCarrierRow(const char* Caption, QComboBox*& Combo,
                                        const std::function<void(int Step)>& Step)
{
  // Combo is an output: the caller's member is set here, so it can be used once the call returns.
  // The row starts as a child of the strip and moves to the panel when the caller adds it to that
  // panel's grid.
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(new QLabel(QString::fromLatin1(Caption), row));
  Combo = new QComboBox(row);
  Combo->setEditable(true);
  for (const char* item : CarrierItems) {
    Combo->addItem(QString::fromLatin1(item));
  }
  Combo->setMinimumContentsLength(5);
  layout->addWidget(Combo);
  for (const int step : {1, -1}) {
    QToolButton* arrow = MakeButton(QString(), row, false);
    arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setFixedSize(14, 14);
    // Step is captured by value, because the caller's function object is a temporary that is gone
    // when the arrow is clicked.
    connect(arrow, &QToolButton::clicked, this, [Step, step] { Step(step); });
    layout->addWidget(arrow);
  }
  return row;
}

QWidget* TMMVARIStrip::CreateCarrierPanel()
{
  QWidget* panel = SubPanel(this, "CarrierPanel");
  QGridLayout* grid = Grid(panel);
  grid->addWidget(
      CreateCarrierRow("RX", RxCarrierCombo,
                       [this](int Step) {
                         if (FEngine != nullptr) {
                           // Steps from the control's current carrier, not from the text in the
                           // box, so a half-typed number is ignored. The result then takes the
                           // same way as typed text.
                           SetRxCarrier(QString::number(StepCarrier(FEngine->Control().wRxCarrier(0), Step)));
                         }
                       }),
      0, 0);
  grid->addWidget(
      CreateCarrierRow("TX", TxCarrierCombo,
                       [this](int Step) {
                         if (FEngine != nullptr) {
                           SetTxCarrier(QString::number(StepCarrier(FEngine->Control().wTxCarrier(), Step)));
                         }
                       }),
      1, 0);
  RxCarrierCombo->setObjectName(QStringLiteral("RxCarrierCombo"));
  TxCarrierCombo->setObjectName(QStringLiteral("TxCarrierCombo"));
  // textActivated comes for a picked entry and for typed text confirmed with Enter, but not for
  // the setEditText calls in Refresh.
  connect(RxCarrierCombo, &QComboBox::textActivated, this, [this](const QString& Text) { SetRxCarrier(Text); });
  connect(TxCarrierCombo, &QComboBox::textActivated, this, [this](const QString& Text) { SetTxCarrier(Text); });

  QToolButton* align = MakeButton(QStringLiteral("Align"), panel, false);
  align->setToolTip(QStringLiteral("Tune the radio so that the signal at the RX carrier lands here"));
  AlignEdit = new QSpinBox(panel);
  AlignEdit->setObjectName(QStringLiteral("AlignEdit"));
  AlignEdit->setRange(300, 2700);
  AlignEdit->setSingleStep(100);
  AlignEdit->setValue(AlignDefault);
  grid->addWidget(align, 0, 1);
  grid->addWidget(AlignEdit, 1, 1);
  connect(align, &QToolButton::clicked, this, [this] {
    if (FEngine != nullptr) {
      FEngine->Align(AlignEdit->value());
      Refresh();
    }
  });
  return panel;
}

QWidget* TMMVARIStrip::CreateFFTPanel()
{
  QWidget* panel = SubPanel(this, "FFTPanel");
  for (int i = 0; i < 4; ++i) {
    QToolButton* button = MakeButton(QString::number(WidthTags[i]), panel);
    button->setToolTip(QStringLiteral("Spectrum width, Hz"));
    Grid(panel)->addWidget(button, 0, i);
    WidthButtons[size_t(i)] = button;
    // These buttons are in no group. Clicking one only flips that button; the Refresh that follows
    // unchecks the others and re-checks one that was clicked while already active.
    connect(button, &QToolButton::clicked, this, [this, i] {
      FFTPanelQZ->SetWidthFreq(WidthTags[i]);
      Refresh();
    });
  }
  const char* const views[] = {"FFT", "Water"};
  for (int i = 0; i < 2; ++i) {
    QToolButton* button = MakeButton(QString::fromLatin1(views[i]), panel);
    button->setObjectName(QStringLiteral("BtnFFT%1").arg(i));
    // Each view button spans two columns, so the pair fills the width of the four buttons above:
    // "FFT" in columns 0 and 1, "Water" in 2 and 3.
    Grid(panel)->addWidget(button, 1, 2 * i, 1, 2);
    ViewButtons[size_t(i)] = button;
    connect(button, &QToolButton::clicked, this, [this, i] { SelectView(i); });
  }
  return panel;
}

// ---- Menus

void TMMVARIStrip::CreateSpectrumMenu()
{
  SpectrumPopupMenu = new QMenu(this);
  SetTxFreqMenu = SpectrumPopupMenu->addAction(QStringLiteral("Set TX Freq here"), this, [this] { SetTxFreqHere(); });
  SpectrumPopupMenu->addAction(QStringLiteral("Set Notch filter here"), this, [this] { SetNotchHere(); });
  ClearNotchMenu =
      SpectrumPopupMenu->addAction(QStringLiteral("Clear all Notch filter"), this, [this] { ClearAllNotches(); });
  ClearNotchMenu->setVisible(false);
  SpectrumPopupMenu->addAction(QStringLiteral("Set Note"), this, [this] {
    bool ok = false;
    const QString note =
        QInputDialog::getText(this, QStringLiteral("Note"), QStringLiteral("Note"), QLineEdit::Normal, QString(), &ok);
    // Cancel leaves ok false and nothing is set; an empty text confirmed with OK is still passed
    // on.
    if (ok) {
      SetNote(note);
    }
  });
  SpectrumPopupMenu->addAction(QStringLiteral("Clear Note"), this, [this] { ClearNote(); });
  SpectrumPopupMenu->addSeparator();
  QMenu* chanels = SpectrumPopupMenu->addMenu(QStringLiteral("Open sub chanel here"));
  for (int k = 1; k <= 4; ++k) {
    QAction* item = chanels->addAction(QStringLiteral("Chanel %1").arg(k));
    item->setObjectName(QStringLiteral("Chanel%1Menu").arg(k));
    item->setCheckable(true);
    // triggered comes from the operator only, so the setChecked calls that show which windows are
    // open do not open one.
    connect(item, &QAction::triggered, this, [this, k] { OpenChanel(k); });
    ChanelMenus[size_t(k - 1)] = item;
  }
  chanels->addSeparator();
  chanels->addAction(QStringLiteral("Close all chanel"), this, [this] { CloseAllChanels(); });
  SpectrumPopupMenu->addSeparator();
  // The group keeps one curve checked, starting with Squared View, and its triggered signal serves
  // all three items.
  auto* curves = new QActionGroup(this);
  SquaredViewMenu = CheckItem(SpectrumPopupMenu, "SquaredViewMenu", "Squared View", true);
  LogarifmicViewMenu = CheckItem(SpectrumPopupMenu, "LogarifmicViewMenu", "Logarifmic View", false);
  MaxSignalViewMenu = CheckItem(SpectrumPopupMenu, "MaxSignalViewMenu", "Max Signal View", false);
  for (QAction* item : {SquaredViewMenu, LogarifmicViewMenu, MaxSignalViewMenu}) {
    curves->addAction(item);
  }
  connect(curves, &QActionGroup::triggered, this, [this] { ApplyCurveType(); });
  SpectrumPopupMenu->addSeparator();
  NotShowFreqMenu =
      CheckItem(SpectrumPopupMenu, "NotShowFreqMenu", "No-show the Rig frequency of the sound spectrum", false);
  NotUseCarrierFreqMenu = CheckItem(SpectrumPopupMenu, "NotUseCarrierFreqMenu", "Not use Carrier freq", false);
  // ShowDial reads both check states when it computes the spectrum's frequency; here the terminal
  // is told that they changed.
  for (QAction* item : {NotShowFreqMenu, NotUseCarrierFreqMenu}) {
    connect(item, &QAction::triggered, this, [this] { FTerminal.RxFreqChangeProc(); });
  }
  SpectrumPopupMenu->addSeparator();
  CreateSetupMenu(SpectrumPopupMenu->addMenu(QStringLiteral("Setup...")));
}

void TMMVARIStrip::CreateSetupMenu(QMenu* Setup)
{
  Setup->addAction(QStringLiteral("Setup MMVARI"), this, [this] {
    // The dialog can change the control's settings, so the strip is read afresh after it.
    ShowSetupMMVARI(window());
    Refresh();
  });
  Setup->addAction(QStringLiteral("Select sound card"), this, [this] {
    TSelectSoundCardForm dialog(this);
    dialog.INISection = QStringLiteral("RTTYSetup");
    const TQZIniFile* main = MainIniFile();
    // The engine is tested after exec, since the dialog runs its own event loop and Detach may be
    // called meanwhile. The sound ID is then read from the section the dialog was given, with
    // "0,0" when there is no entry.
    if (dialog.exec() == QDialog::Accepted && FEngine != nullptr && main != nullptr) {
      FEngine->Control().SetstrSoundID(
          main->ReadString(QStringLiteral("RTTYSetup"), QStringLiteral("SoundCards"), QStringLiteral("0,0")));
    }
  });
  Setup->addAction(QStringLiteral("Color FFT"), this, [this] {
    TColorFFTForm editor(this);
    editor.exec();
  });
  Setup->addAction(QStringLiteral("Set freq step"), this, [this] {
    bool ok = false;
    const int step = QInputDialog::getInt(this, QStringLiteral("Mouse Wheel Step Freq"),
                                          QStringLiteral("Enter step freq\r\nfor mouse wheel\r\n( in Hz )"),
                                          FFTPanelQZ->MouseWheelFreqStep, 1, 100, 1, &ok);
    if (ok) {
      // Takes effect at once but reaches the settings only when Detach stores it.
      FFTPanelQZ->MouseWheelFreqStep = step;
    }
  });
  Setup->addAction(QStringLiteral("TX Offset"), this, [this] {
    if (FEngine == nullptr) {
      return;
    }
    bool ok = false;
    const int offset = QInputDialog::getInt(this, QStringLiteral("TX Offset"),
                                            QStringLiteral("Enter offset ( in Hz )\r\n-100 ... +100 Hz"),
                                            FEngine->TxOffset(), -100, 100, 1, &ok);
    // The second test is needed because the engine can be detached while the input box is open.
    // The limits of -100 and 100 keep the cast to qint16 lossless.
    if (ok && FEngine != nullptr) {
      FEngine->SetTxOffset(qint16(offset));
    }
  });
}

void TMMVARIStrip::CreateStripMenu()
{
  StripPopupMenu = new QMenu(this);
  // Names, captions and the panels array in LayOutPanels share one order; a new panel has to be
  // added at the same index in all three.
  const char* const names[] = {"ViewRXTXPanelMenu", "ViewBPFPanelMenu", "ViewCarrierPanelMenu", "ViewFFTPanelMenu"};
  const char* const captions[] = {"View RX/TX panel", "View BPF panel", "View Carrier panel", "View FFT panel"};
  for (size_t i = 0; i < ViewPanelMenus.size(); ++i) {
    ViewPanelMenus[i] = CheckItem(StripPopupMenu, names[i], captions[i], true);
    connect(ViewPanelMenus[i], &QAction::toggled, this, [this] { LayOutPanels(); });
  }
  setContextMenuPolicy(Qt::CustomContextMenu);
  // At is relative to the strip, while popup wants screen coordinates.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { StripPopupMenu->popup(mapToGlobal(At)); });
}

void TMMVARIStrip::PopupSpectrumMenu(const QPoint& At)
{
  // Both frequencies are stored before the menu opens, because the mouse leaves the spot on its
  // way to an item. TX, notch and channel actions use the audio frequency, notes the radio
  // frequency.
  FPopupAudioFreq = int(FFTPanelQZ->MouseFreqCarrier());
  FPopupRadioFreq = FFTPanelQZ->MouseFreq();
  const TMMVARI* control = FEngine != nullptr ? &FEngine->Control() : nullptr;
  // The TX carrier cannot be moved from this menu during transmission or without an engine.
  SetTxFreqMenu->setEnabled(control != nullptr && !control->bTX());
  ClearNotchMenu->setVisible(control != nullptr && control->wNumNotches() > 0);
  for (int k = 1; k <= 4; ++k) {
    const TChanelForm* window = FindChanelForm(k);
    // Check marks are worked out anew at each opening, so a channel window closed by other means
    // does not stay marked.
    ChanelMenus[size_t(k - 1)]->setChecked(window != nullptr && window->isVisible());
  }
  SpectrumPopupMenu->popup(At);
}

// ---- Attaching to the engine

void TMMVARIStrip::Attach(TMMVARIEngine& Engine)
{
  // Connects the strip to a live engine. The pointer is set first because FillModeList and Refresh
  // work through it; the spectrum gets its source and stored settings next, and the strip is shown
  // once these are in place.
  FEngine = &Engine;
  TMMVARI& control = Engine.Control();
  FillModeList();
  // The strip's filter choice wins over the engine's: the button left checked from before is
  // applied again.
  for (int i = 0; i < 4; ++i) {
    if (BPFButtons[size_t(i)]->isChecked()) {
      Engine.SetBPFButton(i);
    }
  }
  // The panel is given a bare pointer to FSource, so whoever frees the source has to clear the
  // panel's pointer first.
  FSource = std::make_unique<TMMVARISpectrumSource>(control);
  FFTPanelQZ->SetMMVARI(FSource.get());
  ReadFFTColors(FFTPanelQZ);
  // The counterpart of Detach, which writes wheel step and width back to the same settings.
  const TTerminalSpectrumKeys keys = ReadTerminalSpectrumKeys(ViewIniFile());
  FFTPanelQZ->SetWaterfallSpeed(keys.WaterfallSpeed);
  FFTPanelQZ->MouseWheelFreqStep = keys.StepFreq;
  FFTPanelQZ->SetWidthFreq(keys.WidthFreq);
  // Keeps the cast within the three view types: an index of 5 becomes 2, and -1 becomes 0. View 2
  // has no button, so Refresh then leaves both view buttons unchecked.
  FFTPanelQZ->SetViewType(TViewType(std::clamp(Engine.ViewIndex(), 0, 2)));
  ApplyCurveType();
  // Reports the engine leaves to the window.
  control.OnTxCarrier = [this, previous = control.OnTxCarrier](int Freq) {
    // The handler found in the control still runs, and runs first, so Refresh sees the state it
    // leaves behind.
    if (previous) {
      previous(Freq);
    }
    Refresh();
  };
  control.OnTiming = [this](int, int Timing, int) {
    // Without the blocker the reported timing would go back to the control through SetdwATC.
    const QSignalBlocker blocker(TimingEdit);
    TimingEdit->setValue(Timing);
  };
  // A running control reports its mode and speed as it starts; here the
  // window shows them itself.
  TDigitalView& view = FTerminal.View();
  view.SetStatusText(1, QStringLiteral("Mode : ") + control.strMode(0));
  view.SetStatusText(2, QStringLiteral("Speed : ") + SpeedCaption(control.dblSpeed(0)));
  show();
  LayOutPanels();
  ShowDial();
  // Comes last, as it compares the buttons with the width set above and selects from the mode list
  // filled above.
  Refresh();
}

void TMMVARIStrip::Detach()
{
  // Does nothing without an engine, so a repeated call neither stores settings again nor touches
  // the panel.
  if (FEngine == nullptr) {
    return;
  }
  StoreTerminalSpectrumFreqs(ViewIniFile(), FFTPanelQZ->MouseWheelFreqStep, FFTPanelQZ->WidthFreq());
  // The panel lets go of the source before reset frees it. Clearing FEngine afterwards turns the
  // strip's engine actions into no-ops.
  FFTPanelQZ->SetMMVARI(nullptr);
  FSource.reset();
  FEngine = nullptr;
  hide();
}

void TMMVARIStrip::FillModeList()
{
  // Needs FEngine set. Modes are added in number order from 0 to wModeMax() - 1, so a list
  // position is the mode number; SelectMode and the setCurrentIndex call in Refresh depend on
  // that. Menu items carry the number as data for StatusPanelClick.
  const TMMVARI& control = FEngine->Control();
  const QSignalBlocker blocker(ModeCombo);
  ModeCombo->clear();
  ModePopupMenu->clear();
  for (int mode = 0; mode < control.wModeMax(); ++mode) {
    ModeCombo->addItem(control.strModeList(mode));
    QAction* item = ModePopupMenu->addAction(control.strModeList(mode));
    item->setCheckable(true);
    item->setData(mode);
    connect(item, &QAction::triggered, this, [this, mode] {
      if (FEngine != nullptr) {
        FEngine->SelectMode(mode);
        Refresh();
      }
    });
  }
}

// ---- Showing the control's state

void TMMVARIStrip::Refresh()
{
  // Copies the control's state into the widgets and changes nothing in the control. It is meant to
  // run after any action, also one the control refused, and returns at once without an engine.
  if (FEngine == nullptr) {
    return;
  }
  const TMMVARI& control = FEngine->Control();
  for (int i = 0; i < 2; ++i) {
    SetCheckedQuietly(ViewButtons[size_t(i)], FEngine->ViewIndex() == i);
  }
  for (size_t i = 0; i < WidthButtons.size(); ++i) {
    // A width of 1000 checks the third button; one that is not in WidthTags, such as 1500, checks
    // none.
    SetCheckedQuietly(WidthButtons[i], FFTPanelQZ->WidthFreq() == WidthTags[i]);
  }
  SetCheckedQuietly(AFCButton, control.bAFC(0));
  SetCheckedQuietly(NETButton, control.bNET());
  SetCheckedQuietly(ATCButton, control.bATC());
  // Replaces whatever is in the boxes, including text not yet confirmed.
  RxCarrierCombo->setEditText(QString::number(control.wRxCarrier(0)));
  TxCarrierCombo->setEditText(QString::number(control.wTxCarrier()));
  // NET locks the TX carrier box and ATC locks the timing box, whose handler tests for that state.
  TxCarrierCombo->setEnabled(!control.bNET());
  TimingEdit->setEnabled(!control.bATC());
  {
    const QSignalBlocker blocker(ModeCombo);
    ModeCombo->setCurrentIndex(control.wMode(0));
  }
  ShowSpeeds();
  // The caption names where a click leads, not the current state: while transmitting it reads RX.
  TXButton->setText(control.bTX() ? QStringLiteral("RX") : QStringLiteral("TX"));
}

void TMMVARIStrip::ShowSpeeds()
{
  // Rebuilds the speed list and menu on each Refresh, because the speeds come from the engine's
  // current mode. It does not test FEngine itself; Refresh does so before calling.
  const QSignalBlocker blocker(SpeedCombo);
  SpeedCombo->clear();
  SpeedPopupMenu->clear();
  const std::vector<double>& speeds = FEngine->CurrentSpeeds();
  const double speed = FEngine->Control().dblSpeed(0);
  int selected = -1;
  for (int i = 0; i < int(speeds.size()); ++i) {
    const QString caption = SpeedCaption(speeds[size_t(i)]);
    SpeedCombo->addItem(caption);
    QAction* item = SpeedPopupMenu->addAction(caption);
    item->setCheckable(true);
    // Compared with a tolerance, as the control's value may differ slightly from the list:
    // 45.45001 matches 45.45 (off by 0.00001), 45.4502 does not (off by 0.0002).
    if (std::abs(speeds[size_t(i)] - speed) < SpeedTolerance) {
      item->setChecked(true);
      selected = i;
    }
    connect(item, &QAction::triggered, this, [this, i] {
      if (FEngine != nullptr) {
        FEngine->SelectSpeed(i);
        Refresh();
      }
    });
  }
  // Without a match this is -1, and the box shows no entry as selected.
  SpeedCombo->setCurrentIndex(selected);
}

void TMMVARIStrip::ShowDial()
{
  // Works from the radio and the two menu items alone, so it needs no engine. With "Not use
  // Carrier freq" checked the carrier counts as 0.
  const bool lsb = FRadio->LSB();
  const quint32 carrier = NotUseCarrierFreqMenu->isChecked() ? 0 : FRadio->CarrierFreq();
  FFTPanelQZ->SetLSB(lsb);
  FFTPanelQZ->SetFreqHz(SpectrumDialFreq(FRadio->FreqRx(), carrier, lsb, NotShowFreqMenu->isChecked()));
  FFTPanelQZ->update();
}

void TMMVARIStrip::ApplyCurveType()
{
  // Squared View has no test of its own: it is what remains when neither other item is checked,
  // and maps to fftLinear.
  FFTPanelQZ->SetFFTViewType(LogarifmicViewMenu->isChecked()  ? fftLogarifmic
                             : MaxSignalViewMenu->isChecked() ? fftMaxSignal
                                                              : fftLinear);
}

void TMMVARIStrip::LayOutPanels()
{
  const std::array<QWidget*, 4> panels = {RXTXPanel, BPFPanel, CarrierPanel, FFTPanel};
  for (size_t i = 0; i < panels.size(); ++i) {
    // Panels shown while the strip itself is hidden only keep the flag and appear together with
    // it.
    panels[i]->setVisible(ViewPanelMenus[i]->isChecked());
  }
}

void TMMVARIStrip::SelectView(int Index)
{
  if (FEngine == nullptr) {
    return;
  }
  // The engine remembers the index and Attach reads it from there, so both engine and panel have
  // to be set. Index 0 is "FFT", 1 is "Water".
  FEngine->SetViewIndex(Index);
  FFTPanelQZ->SetViewType(TViewType(Index));
  Refresh();
}

// ---- Actions

void TMMVARIStrip::StatusPanelClick(int Panel, const QPoint& At, bool Transmitting)
{
  // Panel 1 opens the mode menu and 2 the speed menu, at the screen position At; other numbers are
  // left to ToggleMMVARIIndicator, where At plays no part.
  if (FEngine == nullptr) {
    return;
  }
  if (Panel == 1) {
    // Refresh does not update the marks in this menu, so they are set right before it opens.
    for (QAction* item : ModePopupMenu->actions()) {
      item->setChecked(item->data().toInt() == FEngine->Control().wMode(0));
    }
    ModePopupMenu->popup(At);
  } else if (Panel == 2) {
    SpeedPopupMenu->popup(At);
  } else {
    ToggleMMVARIIndicator(*FEngine, Panel, Transmitting);
  }
  // Both displays are renewed, so that the engine's indicators and the strip's buttons agree after
  // a toggle from either.
  FEngine->RefreshMMVARIIndicators();
  Refresh();
}

void TMMVARIStrip::SetRxCarrier(const QString& Text)
{
  if (FEngine != nullptr) {
    // The Refresh that follows rewrites the box from the control, so text that was not taken does
    // not stay on screen.
    FEngine->SetRxCarrierText(Text);
    Refresh();
  }
}

void TMMVARIStrip::SetTxCarrier(const QString& Text)
{
  if (FEngine != nullptr) {
    SetTxCarrierText(FEngine->Control(), Text);
    Refresh();
  }
}

void TMMVARIStrip::SetTxFreqHere()
{
  // The leading :: is required: inside the class the plain name finds this member, which takes no
  // arguments. When the free function returns false, nothing is redrawn.
  if (FEngine != nullptr && ::SetTxFreqHere(FEngine->Control(), FPopupAudioFreq)) {
    FEngine->RefreshMMVARIIndicators();
    Refresh();
  }
}

void TMMVARIStrip::SetNotchHere()
{
  if (FEngine != nullptr) {
    FEngine->Control().AddNotchFreq(FPopupAudioFreq);
    // Shown at once; the next opening of the menu decides again from wNumNotches().
    ClearNotchMenu->setVisible(true);
    FFTPanelQZ->update();
  }
}

void TMMVARIStrip::ClearAllNotches()
{
  if (FEngine != nullptr) {
    FEngine->Control().DeleteNotch(-1);
  }
  // Done without an engine too, so the item does not linger when there is nothing to clear.
  ClearNotchMenu->setVisible(false);
  FFTPanelQZ->update();
}

void TMMVARIStrip::SetNote(const QString& Note)
{
  // Notes are filed under the radio frequency, not the audio frequency, and need no engine.
  FFTPanelQZ->AddNoteFreq(FPopupRadioFreq, Note);
}

void TMMVARIStrip::ClearNote()
{
  FFTPanelQZ->ClearNoteOnFreq(FPopupRadioFreq);
}

void TMMVARIStrip::OpenChanel(int Channel)
{
  if (FEngine == nullptr) {
    return;
  }
  TChanelForm* window = GetChanelForm(Channel);
  // Without a window the control is left as it is, so no sub-channel listens unseen.
  if (window == nullptr) {
    return;
  }
  ListenOnSubChannel(FEngine->Control(), Channel, FPopupAudioFreq);
  window->show();
  // Clicking an item that is already checked unchecks it, so the mark is set again here. Channels
  // count from 1 and the array from 0: channel 4 is entry 3.
  ChanelMenus[size_t(Channel - 1)]->setChecked(true);
}

void TMMVARIStrip::CloseAllChanels()
{
  for (int k = 1; k <= 4; ++k) {
    // Looks up existing windows with FindChanelForm and skips a channel that has none; its mark is
    // cleared either way.
    if (TChanelForm* window = FindChanelForm(k)) {
      window->close();
    }
    ChanelMenus[size_t(k - 1)]->setChecked(false);
  }
}
