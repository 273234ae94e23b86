#include "ui/gui/QSOEntryForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/gui/EditQZ.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/gui/VirtualMapForm.h"
#include "station/Macros.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/EditCWModesForm.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/QSOEntryHooks.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/DropDownListForm.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/SetFieldsForm.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"
#include "ui/gui/StateCountyListForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

QPointer<TQSOEntryForm> GQSOEntryForm;

// clMoneyGreen, the default background of a line field.
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
// The call worked before on this band and mode.
const QColor WorkedRed(255, 134, 126);
// The radio label's text until a radio names its back end there.
const QString FreqCaption = QStringLiteral("Freq:");

// The check items of the popup menu: name, caption, default.
struct TCheckItemDef {
  const char* Name;
  const char* Caption;
  bool Default;
};
constexpr TCheckItemDef CheckItemDefs[] = {
    {"ShowFreqPanelMenu", "Show freq panel", true},
    {"ShowInfoPanelMenu", "Show info panel", true},
    {"CountryInfoMenu", "Show country info", true},
    {"AzDistLatLonInfoMenu", "Show Azimuth/Distance info", true},
    {"WAZITUSunSetInfoMenu", "Show WAZ/ITU/Sun info", true},
    {"ShowBottomPanelMenu", "Show bottom panel", false},
    {"ShowButtonPanelMenu", "Show button panel", false},
    {"ShowCWSpeedMenu", "Show CW Speed", false},
    {"DropDownCallMenu", "Drop down callsign", false},
    {"ClearOnClickMenu", "On Click", false},
    {"ClearOnDblClickMenu", "On Dubble Click", false},
    {"EnterSaveQSOMenu", "Enter - save QSO", false},
    {"SpaceNextFieldMenu", "Space - go to next field", false},
    {"AutoInsertCallToSpotMenu", "Auto insert call to spot (Ctrl+S for manually insert)", false},
    {"CheckStateCountyMenu", "Check for valid State/County", true},
    {"ChangeRSTbyUPDOWNkeysMenu", "Change RST by UP/DOWN keys", false},
    {"NormalModeMenu", "Normal mode", true},
    {"DXpedtionModeMenu", "DXpedtion mode", false},
    {"DXHunterModeMenu", "DX hunter mode", false},
    {"AutoFontHeightMenu", "Auto Font Height", false},
    {"ColorForCountryMenu", "Color for country", false},
    {"SetDateTimeQSOMenu", "Set date/time/band/mode before save QSO", false},
    {"SaveToInternalCallbookWhenSaveMenu", "Save call data to internal Callbook when save", false},
    {"GrabFocusMenu", "Grab focus from other Apps when Radio is Tuned", false},
    {"ShadowFieldsMenu", "Shadow not active fields", false},
    {"AutoSetCursorEndCallMenu", "Auto set cursor to end of call after edit", false},
    {"BigCallFieldMenu", "Increased height of the Call field", true},
    {"AutoCopyCallToClipboardMenu", "Auto-copying callsign to clipboard after selection", false},
    {"CheckPortableMenu", "Not insert QTH, State etc. for /P, /M, /MM stations", false},
};

// The virtual key of the grave accent, the key that empties the call.
constexpr int GraveAccentKey = Qt::Key_QuoteLeft;

TEditQZ* NewLineField(const QString& Name, QWidget* Parent)
{
  auto* edit = new TEditQZ(Parent);
  edit->setObjectName(Name);
  edit->SetBorderStyle(bsNone);
  edit->SetWantReturns(false);
  edit->SetWantTabs(true);  // Tab reaches the window's key handling
  edit->SetColor(MoneyGreen);
  edit->setFocusPolicy(Qt::StrongFocus);
  return edit;
}

QLabel* NewLineLabel(const QString& Name, QWidget* Parent)
{
  auto* label = new QLabel(Parent);
  label->setObjectName(Name);
  label->setProperty("Tag", 555);  // the language loader leaves it alone
  return label;
}

QLabel* NewLabel(const char* Name, const QString& Text, QWidget* Parent)
{
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(QLatin1String(Name));
  return label;
}

// The log field a line field is bound to (its Tag).
int EditTag(const TEditQZ* Edit)
{
  return Edit->property("Tag").toInt();
}

bool RotorConnected()
{
  const auto& connected = QSOEntryHooks().RotorConnected;
  return connected && connected();
}

bool IsReportField(int Field)
{
  return Field == efRSTR || Field == efRSTS;
}

// The colour and font a component was given from the view or a dialog,
// kept beside the widget's palette and font so they are written back as
// they were read (system colours stay system colours, and "Auto Font
// Height" never changes the stored size).
const char* const ColorProperty = "QZColor";
const char* const FontProperty = "QZFont";

void ApplyComponentColor(QWidget* Component, TColor Color)
{
  Component->setProperty(ColorProperty, Color);
  if (auto* edit = dynamic_cast<TEditQZ*>(Component)) {
    edit->SetColor(ColorToQColor(Color));
    return;
  }
  QPalette palette = Component->palette();
  palette.setColor(QPalette::Window, ColorToQColor(Color));
  Component->setPalette(palette);
  Component->setAutoFillBackground(true);
}

TColor ComponentColor(const QWidget* Component, TColor Default)
{
  const QVariant value = Component->property(ColorProperty);
  return value.isValid() ? TColor(value.toInt()) : Default;
}

void ApplyComponentFont(QWidget* Component, const TFontQZ& Font)
{
  Component->setProperty(FontProperty, QVariant::fromValue(Font));
  Component->setFont(FontToQFont(Font));
  const QColor color = ColorToQColor(Font.Color);
  if (auto* edit = dynamic_cast<TEditQZ*>(Component)) {
    edit->SetFontColor(color);
    return;
  }
  QPalette palette = Component->palette();
  palette.setColor(QPalette::WindowText, color);
  Component->setPalette(palette);
}

TFontQZ ComponentFont(const QWidget* Component)
{
  const QVariant value = Component->property(FontProperty);
  return value.canConvert<TFontQZ>() ? value.value<TFontQZ>() : FontFromQFont(Component->font());
}

QString FreqText(quint64 FreqHz)
{
  const double mhz = double(FreqHz) / 1000000.0;
  const auto& format = QSOEntryHooks().FreqToVisibleStr;
  return format ? format(mhz) : QString::number(mhz, 'f', 6);
}

}  // namespace

// ------------------------------------------------------------------ one line

TLineEditFrame::TLineEditFrame(TQSOEditFrameType Type, int Number, QWidget* Parent)
    : QWidget(Parent), FQSOEditFrameType(Type), FrameNumber(Number)
{
  setObjectName(EntryLineName(Number));
  Dop1Edit = NewLineField(EntryFieldName(Number, 0), this);
  Dop2Edit = NewLineField(EntryFieldName(Number, 1), this);
  if (Type == qefCallFrame) {
    Dop1Edit->SetCharCase(ecUpperCase);
    Dop2Edit->SetCharCase(ecUpperCase);
    SaveButton = new QToolButton(this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setAutoRaise(true);
    // The save icon says what it does; without an icon theme the style's
    // own save picture shows.
    SaveButton->setIcon(
        QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    SaveButton->setToolTip(QStringLiteral("Save QSO (Ctrl+Enter)"));
    SaveButton->setFocusPolicy(Qt::NoFocus);
  } else {
    Dop1Label = NewLineLabel(EntryLabelName(Number, 0), this);
    Dop2Label = NewLineLabel(EntryLabelName(Number, 1), this);
  }
}

void TLineEditFrame::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  LayoutControls();
}

void TLineEditFrame::LayoutControls()
{
  const bool call = FQSOEditFrameType == qefCallFrame;
  const bool second = Binding2.Visible;
  Dop2Edit->setVisible(second);
  if (!call) {
    Dop2Label->setVisible(second);
    Dop1Label->adjustSize();
    Dop2Label->adjustSize();
  }
  const TEntryLineGeometry g = EntryLineGeometry(call, width(), height(), second, Label1Width, Label2Width,
                                                 call ? 0 : Dop1Label->height(), call ? 0 : Dop2Label->height());
  Dop1Edit->setGeometry(g.Field1);
  if (second) {
    Dop2Edit->setGeometry(g.Field2);
  }
  if (call) {
    SaveButton->setGeometry(g.Button);
    return;
  }
  Dop1Label->move(g.Label1);
  if (second) {
    Dop2Label->move(g.Label2);
  }
}

// ------------------------------------------------------------------ the window

TQSOEntryForm::TQSOEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FModule(Module), FSave(Save), FViewSettings(ViewSettings)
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
  BottomPanels[0]->setMouseTracking(true);
  setCentralWidget(body);
  ChooseFont = [this](TFontQZ& Font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontToQFont(Font), this);
    if (ok) {
      Font = FontFromQFont(chosen, Font.Color, Font.Charset);
    }
    return ok;
  };
  ChooseColor = [this](TColor& Color) {
    const QColor chosen = QColorDialog::getColor(ColorToQColor(Color), this);
    if (chosen.isValid()) {
      Color = QColorToColor(chosen);
    }
    return chosen.isValid();
  };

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
    if (QSOEntryHooks().SetGrabFocus) {
      QSOEntryHooks().SetGrabFocus(true, interval);
    }
  }
  const int localTimeout =
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("SearchInLocalBaseTimeout"), 100)
                    : 100;
  const int internetTimeout =
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("SearchInInternetBaseTimeout"), 3000)
                    : 3000;
  FStepFreq = FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("StepFreq"), 100) : 100;
  SearchInLocalBaseTimer.setSingleShot(false);
  SearchInLocalBaseTimer.setInterval(localTimeout);
  connect(&SearchInLocalBaseTimer, &QTimer::timeout, this, [this] { SearchInLocalBaseTimerTimer(); });
  TQSOEntryHooks& hooks = QSOEntryHooks();
  if (hooks.SetLocalLookUpInterval) {
    hooks.SetLocalLookUpInterval(localTimeout);
  }
  if (hooks.SetInternetLookUpInterval) {
    hooks.SetInternetLookUpInterval(internetTimeout);
  }
  SetDateTimer.setInterval(1000);
  connect(&SetDateTimer, &QTimer::timeout, this, [this] { SetDateTimerTimer(); });
  BuildLines(ReadLineEditCount(FViewSettings));
  SetAutoInsertData(true);
  IsShowDropDownCall = true;
  resize(420, 400);
  GQSOEntryForm = this;
}

TQSOEntryForm::~TQSOEntryForm()
{
  SetDateTimer.stop();
  SearchInLocalBaseTimer.stop();
  FCallChangeAttached = false;
  // Ending the thread interrupts its query; no result reaches this window.
  FQSOEntryDataThread.reset();
  WriteCheckItems();
  if (FViewSettings) {
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("StepFreq"), FStepFreq);
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("SearchInLocalBaseTimeout"),
                                SearchInLocalBaseTimer.interval());
    const auto& internet = QSOEntryHooks().InternetLookUpInterval;
    if (internet) {
      FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("SearchInInternetBaseTimeout"), internet());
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
  FreqCaptionLabel = NewLabel("FreqCaptionLabel", FreqCaption, FreqPanel);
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
  FreqPanel->installEventFilter(this);
  for (QLabel* label : FreqPanel->findChildren<QLabel*>()) {
    label->installEventFilter(this);
  }
}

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
  const auto add = [this, layout](const char* Name, const QString& Text, const QString& Hint, auto Handler) {
    auto* button = new QToolButton(ButtonPanel);
    button->setObjectName(QLatin1String(Name));
    button->setText(Text);
    button->setToolTip(Hint);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, Handler);
    layout->addWidget(button);
    return button;
  };
  const auto hotKey = [](int Command) {
    return [Command] {
      if (QSOEntryHooks().RunHotKeyCommand) {
        QSOEntryHooks().RunHotKeyCommand(Command);
      }
    };
  };
  add("FavoriteSpotsButton", QStringLiteral("F"), QStringLiteral("Add call to Favorote Spots"), [this] {
    const TQSOEntryHooks& hooks = QSOEntryHooks();
    if (CallEdit->Text().isEmpty() || !hooks.AddFavoriteSpot) {
      return;
    }
    const TEntryRadioState radio = ActiveEntryRadio();
    hooks.AddFavoriteSpot(CallEdit->Text(), radio.RxFreqHz, radio.Mode,
                          GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0));
  });
  add("SpotTelnetButton", QStringLiteral("S T"), QStringLiteral("Spot via Telnet"), hotKey(81));
  add("SpotTelnet2Button", QStringLiteral("S C"), QStringLiteral("Spot via Telnet2"), hotKey(82));
  add("FindButton", QStringLiteral("?"), QStringLiteral("Find..."), [this] { FFindMenu->popup(QCursor::pos()); });
  add("AddCallDataToInternalCallbookButton", QStringLiteral("CB"), QStringLiteral("Add call data to internal Callbook"),
      [this] { AddCallDataToInternalCallbookButtonClick(); });
  QToolButton* print =
      add("SaveAndToPrintButton", QStringLiteral("P"), QStringLiteral("Save and Send to Print Queue"), [] {});
  connect(print, &QToolButton::clicked, this, [this, print] { SaveButtonClick(print); });
  add("ClearButton", QStringLiteral("C"), QStringLiteral("Clear QSO data (Alt+W)"), [this] { ClearCall(); });
  layout->addStretch();
}

void TQSOEntryForm::ShowBandModeSelect()
{
  ::ShowBandModeSelect(FViewSettings, this);
  GlobalCatProc();
}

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
  if (StoreCallDataInCallBook(FModule.DataFolder(), entry) && QSOEntryHooks().CallBookChanged) {
    QSOEntryHooks().CallBookChanged();
  }
}

bool TQSOEntryForm::RotorPanelEvent(QEvent* Event)
{
  const auto& connected = QSOEntryHooks().RotorConnected;
  const bool rotor = connected && connected();
  switch (Event->type()) {
    case QEvent::MouseMove:
      if (rotor) {
        const QPoint pos = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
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
      const auto& run = QSOEntryHooks().RunHotKeyCommand;
      if (run && (button == Qt::LeftButton || button == Qt::RightButton)) {
        run(button == Qt::LeftButton ? 40 : 41);
      }
      return button == Qt::RightButton;
    }
    case QEvent::ContextMenu:
      // The right button turns the rotor; it opens no popup here.
      return true;
    default:
      return false;
  }
}

void TQSOEntryForm::BuildPopupMenu()
{
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const auto addCheck = [this](QMenu* Menu, const TCheckItemDef& Def) {
    QAction* action = Menu->addAction(QString::fromUtf8(Def.Caption));
    action->setObjectName(QLatin1String(Def.Name));
    action->setCheckable(true);
    action->setChecked(Def.Default);
    FCheckItems[QLatin1String(Def.Name)] = action;
    return action;
  };
  QMenu* visible = FPopupMenu->addMenu(QStringLiteral("Visible fields"));
  QMenu* clear = FPopupMenu->addMenu(QStringLiteral("Mouse click - clear fields by..."));
  // The two clear items exclude each other; neither may be checked.
  auto* clearGroup = new QActionGroup(this);
  clearGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  QMenu* cwMode = FPopupMenu->addMenu(QStringLiteral("CW mode..."));
  auto* cwGroup = new QActionGroup(this);
  for (const TCheckItemDef& def : CheckItemDefs) {
    const QString name = QLatin1String(def.Name);
    if (name.startsWith(QLatin1String("Show")) || name.endsWith(QLatin1String("InfoMenu"))) {
      addCheck(visible, def);
    } else if (name.startsWith(QLatin1String("ClearOn"))) {
      clearGroup->addAction(addCheck(clear, def));
    } else if (name == QLatin1String("NormalModeMenu") || name == QLatin1String("DXpedtionModeMenu") ||
               name == QLatin1String("DXHunterModeMenu")) {
      cwGroup->addAction(addCheck(cwMode, def));
    } else {
      addCheck(FPopupMenu, def);
    }
  }
  cwMode->addSeparator();
  cwMode->addAction(QStringLiteral("Setup CW modes"), this, [this] {
    if (MacroHooks().MacroFile) {
      TEditCWModesForm editor(MacroHooks().MacroFile(QStringLiteral("CW")), this);
      editor.exec();
    }
  });
  // The two clear items exclude each other.
  for (const auto& [item, other] :
       {std::pair{"ClearOnClickMenu", "ClearOnDblClickMenu"}, std::pair{"ClearOnDblClickMenu", "ClearOnClickMenu"}}) {
    connect(CheckItem(item), &QAction::toggled, this, [this, other = QString::fromLatin1(other)](bool On) {
      if (On) {
        SetChecked(other, false);
      }
    });
  }
  for (const char* item : {"ShowFreqPanelMenu", "ShowInfoPanelMenu", "CountryInfoMenu", "AzDistLatLonInfoMenu",
                           "WAZITUSunSetInfoMenu", "ShowBottomPanelMenu", "ShowButtonPanelMenu", "ShowCWSpeedMenu"}) {
    connect(CheckItem(item), &QAction::toggled, this, [this] {
      ApplyPanelVisibility();
      SetCWSpeedLabel();
    });
  }
  connect(CheckItem("DropDownCallMenu"), &QAction::toggled, this, [this](bool On) {
    if (!On) {
      CallsListBox->hide();
    }
  });
  connect(CheckItem("ShadowFieldsMenu"), &QAction::toggled, this, [this](bool On) {
    for (TEditQZ* edit : TabOrderList()) {
      edit->SetOverShadowNotActive(On);
    }
  });
  connect(CheckItem("AutoCopyCallToClipboardMenu"), &QAction::toggled, this, [this](bool On) {
    if (CallEdit) {
      CallEdit->SetCopyAfterSelect(On);
    }
  });
  FPopupMenu->addSeparator();
  connect(FPopupMenu->addAction(QStringLiteral("Set freq step")), &QAction::triggered, this, [this] {
    double value = FStepFreq;
    if (InputValue(QStringLiteral("Mouse Wheel Step Freq"),
                   QStringLiteral("Enter step freq\r\nfor mouse wheel\r\n( in Hz )"), 0, FStepFreq, FStepFreq, 0, 0, 1,
                   value) == idOK) {
      FStepFreq = int(std::lround(value));
    }
  });
  QMenu* timeouts = FPopupMenu->addMenu(QStringLiteral("Set search timeout..."));
  connect(timeouts->addAction(QStringLiteral("In internet")), &QAction::triggered, this, [] {
    const TQSOEntryHooks& hooks = QSOEntryHooks();
    const int current = hooks.InternetLookUpInterval ? hooks.InternetLookUpInterval() : 3000;
    double value = current;
    if (InputValue(QStringLiteral("Seatch in inet timeout"), QStringLiteral("Enter timeout\r\nin msec."), 0, current,
                   current, 100, 3000, 100, value) == idOK &&
        hooks.SetInternetLookUpInterval) {
      hooks.SetInternetLookUpInterval(int(value));
    }
  });
  connect(timeouts->addAction(QStringLiteral("In local base")), &QAction::triggered, this, [this] {
    const int current = SearchInLocalBaseTimer.interval();
    double value = current;
    if (InputValue(QStringLiteral("Seatch in local base timeout"), QStringLiteral("Enter timeout\r\nin msec."), 0,
                   current, current, 100, 3000, 100, value) == idOK) {
      SearchInLocalBaseTimer.setInterval(int(value));
      if (QSOEntryHooks().SetLocalLookUpInterval) {
        QSOEntryHooks().SetLocalLookUpInterval(int(value));
      }
    }
  });
  connect(CheckItem("AutoFontHeightMenu"), &QAction::toggled, this, [this](bool On) {
    if (!On) {
      RestoreFontAndColorComponents();
    }
    LayoutLines();
  });
  connect(CheckItem("BigCallFieldMenu"), &QAction::toggled, this, [this] { LayoutLines(); });
  // Only the operator's click asks for the interval, not restoring the item.
  connect(CheckItem("GrabFocusMenu"), &QAction::triggered, this, [this](bool On) { GrabFocusClick(On); });
  FPopupMenu->addSeparator();
  QAction* setField = FPopupMenu->addAction(QStringLiteral("Set log field"));
  setField->setObjectName(QStringLiteral("SetLogFieldMenu"));
  connect(setField, &QAction::triggered, this, [this] {
    if (FPopupComponent) {
      SetLogField(FPopupComponent);
    }
  });
  BuildFontMenu(FPopupMenu->addMenu(QStringLiteral("Font setup...")));
  BuildEditMenu();
  BuildFindMenu(FPopupMenu->addMenu(QStringLiteral("Find...")), false);
  BuildSpotMenu(FPopupMenu->addMenu(QStringLiteral("Spot via...")));
  FPopupMenu->addSeparator();
  connect(FPopupMenu->addAction(QStringLiteral("Clear QSO data (Alt+W)")), &QAction::triggered, this,
          [this] { ClearCall(); });
  connect(FPopupMenu->addAction(QStringLiteral("Close")), &QAction::triggered, this, [this] { close(); });
  FFindMenu = new QMenu(this);
  FFindMenu->setObjectName(QStringLiteral("FindPopupMenu"));
  BuildFindMenu(FFindMenu, true);
  BuildRadioMenu();
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
    PreparePopup(childAt(Pos));
    FPopupMenu->popup(mapToGlobal(Pos));
  });
}

void TQSOEntryForm::BuildFontMenu(QMenu* Menu)
{
  Menu->menuAction()->setObjectName(QStringLiteral("FontSetupMenu"));
  const auto add = [this, Menu](const char* Name, const char* Caption, auto Handler) {
    QAction* action = Menu->addAction(QLatin1String(Caption));
    action->setObjectName(QLatin1String(Name));
    connect(action, &QAction::triggered, this, Handler);
  };
  add("FontMenu", "Font", [this] { FontClick(); });
  add("SetAllFontsMenu", "Set all fonts", [this] { SetAllFontsClick(); });
  add("ColorMenu", "Color", [this] { ColorClick(); });
  add("RestoreDefaultFontMenu", "Restore Default Font", [this] { RestoreDefaults(""); });
  add("RestoreDefaultColorMenu", "Restore Default Color", [this] { RestoreDefaults("_Color"); });
  // The line items stay outside the font menu: they also act on a line's
  // background, where the font items are disabled.
  QAction* second = FPopupMenu->addAction(QStringLiteral("Visible second field in line"));
  second->setObjectName(QStringLiteral("VisibleSecondFieldMenu"));
  second->setCheckable(true);
  connect(second, &QAction::triggered, this, [this] { VisibleSecondFieldClick(); });
  QAction* count = FPopupMenu->addAction(QStringLiteral("Set count visible edit lines"));
  count->setObjectName(QStringLiteral("SetCountLinesMenu"));
  connect(count, &QAction::triggered, this, [this] { SetLineCountClick(); });
}

void TQSOEntryForm::BuildEditMenu()
{
  const auto edit = [this] { return dynamic_cast<TEditQZ*>(FPopupComponent.data()); };
  const auto add = [this](const char* Name, const char* Caption, auto Handler) {
    QAction* action = FPopupMenu->addAction(QLatin1String(Caption));
    action->setObjectName(QLatin1String(Name));
    connect(action, &QAction::triggered, this, Handler);
  };
  add("PasteMenu", "Paste", [edit] {
    if (TEditQZ* field = edit()) {
      field->SetSelStart(int(field->Text().size()));
      field->PasteFromClipboard();
    }
  });
  add("CopyMenu", "Copy", [edit] {
    TEditQZ* field = edit();
    if (!field) {
      return;
    }
    if (field->SelLength() > 0) {
      field->CopyToClipboard();
    } else {
      QApplication::clipboard()->setText(field->Text());
    }
    field->SetSelStart(int(field->Text().size()));
  });
  add("CutMenu", "Cut", [edit] {
    if (TEditQZ* field = edit()) {
      QApplication::clipboard()->setText(field->Text());
      field->SetText(QString());
    }
  });
  add("DeleteMenu", "Delete", [edit] {
    if (TEditQZ* field = edit()) {
      field->SetText(QString());
    }
  });
}

void TQSOEntryForm::BuildFindMenu(QMenu* Menu, bool WithEQSL)
{
  QStringList services = {QStringLiteral("QRZ.com"),   QStringLiteral("QRZ.ru"), QStringLiteral("425 DX News"),
                          QStringLiteral("DX Summit"), QStringLiteral("QslDir"), QStringLiteral("HamQTH"),
                          QStringLiteral("Club Log")};
  if (WithEQSL) {
    services << QStringLiteral("eQSL");
  }
  for (const QString& service : services) {
    connect(Menu->addAction(service), &QAction::triggered, this, [this, service] {
      if (QSOEntryHooks().FindCallIn) {
        QSOEntryHooks().FindCallIn(service, CallEdit->Text());
      }
    });
  }
}

void TQSOEntryForm::BuildSpotMenu(QMenu* Menu)
{
  const std::pair<const char*, int> items[] = {
      {"Spot via Telnet", 81}, {"Spot via Telnet2", 82}, {"Spot via Telnet3", 83}, {"Local Spot", 80}};
  for (const auto& [caption, command] : items) {
    connect(Menu->addAction(QLatin1String(caption)), &QAction::triggered, this, [command = command] {
      if (QSOEntryHooks().RunHotKeyCommand) {
        QSOEntryHooks().RunHotKeyCommand(command);
      }
    });
  }
}

// Item names: "SetActiveRadio1Menu", and the back end's name without blanks
// and "Menu" ("HamlibMenu", "NoRadioMenu").
void TQSOEntryForm::BuildRadioMenu()
{
  FRadioMenu = new QMenu(this);
  FRadioMenu->setObjectName(QStringLiteral("RadioMenu"));
  for (int radio = 1; radio <= 2; ++radio) {
    QAction* item = FRadioMenu->addAction(QStringLiteral("Set Active Radio%1").arg(radio));
    item->setObjectName(QStringLiteral("SetActiveRadio%1Menu").arg(radio));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, radio] {
      if (QSOEntryHooks().SetActiveRadio) {
        QSOEntryHooks().SetActiveRadio(radio);
      }
      GlobalCatProc();
    });
  }
  FRadioMenu->addSeparator();
  for (const char* backEnd : {"RovAD", "OmniRig", "TCI", "Hamlib", "Flrig", "No Radio"}) {
    const QString name = QLatin1String(backEnd);
    QAction* item = FRadioMenu->addAction(name);
    item->setObjectName(QString(name).remove(u' ') + QStringLiteral("Menu"));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [name] {
      if (QSOEntryHooks().SelectRadioBackEnd) {
        QSOEntryHooks().SelectRadioBackEnd(name);
      }
    });
  }
}

QAction* TQSOEntryForm::RadioMenuItem(const QString& BackEnd) const
{
  return FRadioMenu->findChild<QAction*>(QString(BackEnd).remove(u' ') + QStringLiteral("Menu"));
}

void TQSOEntryForm::SetRadioMenu()
{
  const auto& source = QSOEntryHooks().RadioMenu;
  if (!source) {
    return;
  }
  const TEntryRadioMenu menu = source();
  for (int radio = 1; radio <= 2; ++radio) {
    if (QAction* item = FRadioMenu->findChild<QAction*>(QStringLiteral("SetActiveRadio%1Menu").arg(radio))) {
      item->setChecked(radio == menu.ActiveRadio);
    }
  }
  for (const TEntryRadioMenuItem& backEnd : menu.BackEnds) {
    if (QAction* item = RadioMenuItem(backEnd.BackEnd)) {
      item->setText(backEnd.Caption);
      item->setChecked(backEnd.Checked);
      item->setEnabled(backEnd.Enabled);
    }
  }
  FreqCaptionLabel->setText(menu.RadioLabel.isEmpty() ? FreqCaption : menu.RadioLabel);
  LayoutLines();
}

QAction* TQSOEntryForm::MenuItem(const QString& Name) const
{
  return FPopupMenu->findChild<QAction*>(Name);
}

TLineEditFrame* TQSOEntryForm::FrameOf(const QWidget* Widget) const
{
  for (const QWidget* w = Widget; w; w = w->parentWidget()) {
    for (TLineEditFrame* frame : FLineEditFrames) {
      if (w == frame) {
        return frame;
      }
    }
  }
  return nullptr;
}

void TQSOEntryForm::PreparePopup(QWidget* Component)
{
  // The component is the field, label or panel under the pointer, not an
  // inner part of it.
  QWidget* target = Component;
  for (QWidget* w = Component; w && w != this; w = w->parentWidget()) {
    if (dynamic_cast<TEditQZ*>(w) || qobject_cast<QLabel*>(w) || !w->objectName().isEmpty()) {
      target = w;
      break;
    }
  }
  FPopupComponent = target;
  auto* edit = dynamic_cast<TEditQZ*>(target);
  auto* label = qobject_cast<QLabel*>(target);
  const bool lineField = edit && FrameOf(edit);
  const int tag = target ? target->property("Tag").toInt() : 0;
  MenuItem(QStringLiteral("SetLogFieldMenu"))->setEnabled(target && (tag > 7 || (edit && tag == NextCallTag)));
  MenuItem(QStringLiteral("FontSetupMenu"))->setEnabled(lineField || label);
  MenuItem(QStringLiteral("PasteMenu"))->setEnabled(lineField);
  TLineEditFrame* frame = FrameOf(target);
  QAction* second = MenuItem(QStringLiteral("VisibleSecondFieldMenu"));
  second->setVisible(frame != nullptr);
  second->setChecked(frame && frame->Binding2.Visible);
}

QAction* TQSOEntryForm::CheckItem(const QString& Name) const
{
  const auto found = FCheckItems.find(Name);
  return found == FCheckItems.end() ? nullptr : found->second;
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

bool TQSOEntryForm::IsChecked(const QString& Name) const
{
  const QAction* item = CheckItem(Name);
  return item && item->isChecked();
}

void TQSOEntryForm::SetChecked(const QString& Name, bool Value)
{
  if (QAction* item = CheckItem(Name)) {
    item->setChecked(Value);
  }
}

void TQSOEntryForm::ReadCheckItems()
{
  if (!FViewSettings) {
    return;
  }
  for (const TCheckItemDef& def : CheckItemDefs) {
    const QString name = QLatin1String(def.Name);
    SetChecked(name, FViewSettings->ReadBool(QSOEntrySection, name + "_Checked", def.Default));
  }
}

void TQSOEntryForm::WriteCheckItems()
{
  if (!FViewSettings) {
    return;
  }
  for (const TCheckItemDef& def : CheckItemDefs) {
    const QString name = QLatin1String(def.Name);
    FViewSettings->WriteBool(QSOEntrySection, name + "_Checked", IsChecked(name));
  }
}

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
  CallsListBox->raise();
  LayoutLines();
}

void TQSOEntryForm::RestoreFieldBinding(TLineEditFrame* Frame, int Side)
{
  TEntryFieldBinding& binding = Side == 0 ? Frame->Binding1 : Frame->Binding2;
  TEditQZ* edit = Side == 0 ? Frame->Dop1Edit : Frame->Dop2Edit;
  binding = ReadEntryFieldBinding(FViewSettings, Frame->FrameNumber, Side);
  edit->setProperty("Tag", binding.Tag);
  edit->Tags = binding.TabOrder;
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
    if (frame->Dop1Label) {
      list.push_back(frame->Dop1Label);
      list.push_back(frame->Dop2Label);
    }
  }
  return list;
}

void TQSOEntryForm::RestoreFontAndColorComponents()
{
  const TQZIniFile* view = FViewSettings;
  const QString section = QSOEntrySection;
  const auto font = [&](QWidget* Component) {
    TFontQZ value = DefaultFontQZ();
    if (view) {
      view->ReadFont(value, section, Component->objectName(), DefaultFontQZ());
    }
    ApplyComponentFont(Component, value);
  };
  const auto color = [&](QWidget* Component, TColor Default) {
    ApplyComponentColor(Component,
                        view ? view->ReadColor(section, Component->objectName() + "_Color", Default) : Default);
  };
  const auto caption = [&](QLabel* Label, const QString& Default) {
    Label->setText(view ? view->ReadString(section, Label->objectName() + "_Caption", Default) : Default);
  };
  for (QLabel* label : WindowLabels()) {
    font(label);
    color(label, clBtnFace);
  }
  // The labels whose captions the operator may change (Tag 1000).
  caption(CallLabel, QStringLiteral("Call"));
  caption(NextCallLabel, QStringLiteral("Next Call"));
  caption(ModeCaptionLabel, QStringLiteral("Mode:"));
  caption(BandCaptionLabel, QStringLiteral("Band:"));
  for (QWidget* panel : Panels()) {
    color(panel, clBtnFace);
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    for (int side = 0; side < 2; ++side) {
      TEditQZ* edit = side == 0 ? frame->Dop1Edit : frame->Dop2Edit;
      font(edit);
      color(edit, clMoneyGreen);
      RestoreFieldBinding(frame, side);
    }
    if (frame->FrameNumber == 0) {
      NextCallLabel->setVisible(frame->Binding2.Visible);
    } else {
      for (int side = 0; side < 2; ++side) {
        QLabel* label = side == 0 ? frame->Dop1Label : frame->Dop2Label;
        const int tag = side == 0 ? frame->Binding1.Tag : frame->Binding2.Tag;
        font(label);
        color(label, clBtnFace);
        caption(label, tag > 0 ? GetFieldTagName(tag) : QString());
      }
    }
    color(frame, clBtnFace);
    frame->LayoutControls();
  }
}

void TQSOEntryForm::SaveLayout()
{
  if (!FViewSettings) {
    return;
  }
  TQZIniFile& view = *FViewSettings;
  const QString section = QSOEntrySection;
  const auto write = [&](QWidget* Component, TColor Default) {
    view.WriteFont(section, Component->objectName(), ComponentFont(Component));
    view.WriteColor(section, Component->objectName() + "_Color", ComponentColor(Component, Default));
  };
  for (QLabel* label : WindowLabels()) {
    write(label, clBtnFace);
  }
  for (QLabel* label : {CallLabel, NextCallLabel}) {
    view.WriteString(section, label->objectName() + "_Caption", label->text());
  }
  for (QWidget* panel : Panels()) {
    view.WriteColor(section, panel->objectName() + "_Color", ComponentColor(panel, clBtnFace));
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    const int n = frame->FrameNumber;
    write(frame->Dop1Edit, clMoneyGreen);
    write(frame->Dop2Edit, clMoneyGreen);
    WriteEntryFieldBinding(view, n, 0, frame->Binding1);
    WriteEntryFieldBinding(view, n, 1, frame->Binding2);
    if (n > 0) {
      for (QLabel* label : {frame->Dop1Label, frame->Dop2Label}) {
        write(label, clBtnFace);
        view.WriteString(section, label->objectName() + "_Caption", label->text());
      }
    }
    view.WriteColor(section, frame->objectName() + "_Color", ComponentColor(frame, clBtnFace));
  }
}

void TQSOEntryForm::LayoutLines()
{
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
      QFont font = FontToQFont(ComponentFont(component));
      font.setPointSize(layout.FontSize);
      component->setFont(font);
    }
  }
  const int width = FramesPanel->width();
  CallLabelsPanel->setGeometry(0, 0, width, layout.CallLabelsHeight);
  int maxLabel1 = 0;
  int maxLabel2 = 0;
  for (TLineEditFrame* frame : FLineEditFrames) {
    if (frame->Dop1Label) {
      maxLabel1 = std::max(maxLabel1, frame->Dop1Label->sizeHint().width());
      maxLabel2 = std::max(maxLabel2, frame->Dop2Label->sizeHint().width());
    }
  }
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
  const int labelTop = std::max((layout.CallLabelsHeight - CallLabel->height()) / 2, 0);
  CallLabel->move(CallEdit->x(), labelTop);
  CallCaptionLabel->move(CallLabel->geometry().right() + 1 + 3, labelTop);
  NextCallLabel->setVisible(FLineEditFrames.front()->Binding2.Visible);
  NextCallLabel->move(NextCallEdit->x(), labelTop);
  const int listTop = FLineEditFrames.front()->geometry().bottom() + 1;
  CallsListBox->setGeometry(CallEdit->x(), listTop, CallEdit->width(),
                            std::max(FramesPanel->height() - listTop - 3, 20));
}

// ------------------------------------------------------- fonts, colours, lines

void TQSOEntryForm::FontClick()
{
  QWidget* component = FPopupComponent;
  if (!component || !ChooseFont) {
    return;
  }
  TFontQZ font = ComponentFont(component);
  if (!ChooseFont(font)) {
    return;
  }
  ApplyComponentFont(component, font);
  if (FViewSettings) {
    FViewSettings->WriteFont(QSOEntrySection, component->objectName(), font);
  }
  LayoutLines();
}

void TQSOEntryForm::SetAllFontsClick()
{
  TFontQZ font = FPopupComponent ? ComponentFont(FPopupComponent) : DefaultFontQZ();
  if (!ChooseFont || !ChooseFont(font)) {
    return;
  }
  for (QWidget* component : StyledComponents()) {
    ApplyComponentFont(component, font);
  }
  SaveLayout();
  LayoutLines();
}

void TQSOEntryForm::ColorClick()
{
  QWidget* component = FPopupComponent;
  if (!component || !ChooseColor) {
    return;
  }
  const bool field = dynamic_cast<TEditQZ*>(component) != nullptr;
  TColor color = ComponentColor(component, field ? clMoneyGreen : clBtnFace);
  if (!ChooseColor(color)) {
    return;
  }
  ApplyComponentColor(component, color);
  if (FViewSettings) {
    FViewSettings->WriteColor(QSOEntrySection, component->objectName() + "_Color", color);
  }
}

void TQSOEntryForm::RestoreDefaults(const char* Suffix)
{
  if (FViewSettings) {
    for (QWidget* component : StyledComponents()) {
      FViewSettings->DeleteString(QSOEntrySection, component->objectName() + QLatin1String(Suffix));
    }
  }
  RestoreFontAndColorComponents();
  LayoutLines();
}

void TQSOEntryForm::VisibleSecondFieldClick()
{
  TLineEditFrame* frame = FrameOf(FPopupComponent);
  if (!frame) {
    return;
  }
  frame->Binding2.Visible = !frame->Binding2.Visible;
  if (frame->FrameNumber == 0) {
    NextCallLabel->setVisible(frame->Binding2.Visible);
  }
  LayoutLines();
  SaveLayout();
}

void TQSOEntryForm::SetLineCountClick()
{
  const int current = LineCount();
  double value = current;
  if (InputValue(QStringLiteral("Set count visible edit lines"), QStringLiteral("Lines count"), 0, current, current, 1,
                 MaxLineEditCount, 1, value) != idOK) {
    return;
  }
  const int count = std::clamp(int(std::lround(value)), 1, MaxLineEditCount);
  if (count == current) {
    return;
  }
  if (FViewSettings) {
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("LineEditCount"), count);
  }
  BuildLines(count);
}

void TQSOEntryForm::GrabFocusClick(bool On)
{
  int interval =
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("GrabFocusTimeout_Value"), 100) : 100;
  if (On) {
    double value = interval;
    if (InputValue(QStringLiteral("Grab focus timer"), QStringLiteral("Interval"), 0, interval, interval, 10, 3000, 100,
                   value) == idOK) {
      interval = int(std::lround(value));
      if (FViewSettings) {
        FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("GrabFocusTimeout_Value"), interval);
      }
    }
  }
  if (QSOEntryHooks().SetGrabFocus) {
    QSOEntryHooks().SetGrabFocus(On, interval);
  }
}

// ------------------------------------------------------------------ "Set field"

QList<QPair<int, TEntryFieldBinding>> TQSOEntryForm::AllBindings() const
{
  QList<QPair<int, TEntryFieldBinding>> fields;
  for (const TLineEditFrame* frame : FLineEditFrames) {
    fields << qMakePair(frame->FrameNumber, frame->Binding1) << qMakePair(frame->FrameNumber, frame->Binding2);
  }
  return fields;
}

TEntryFieldBinding* TQSOEntryForm::MutableBindingOf(const TEditQZ* Edit)
{
  for (TLineEditFrame* frame : FLineEditFrames) {
    if (Edit == frame->Dop1Edit) {
      return &frame->Binding1;
    }
    if (Edit == frame->Dop2Edit) {
      return &frame->Binding2;
    }
  }
  return nullptr;
}

void TQSOEntryForm::SetLogField(QWidget* Sender)
{
  auto* label = qobject_cast<QLabel*>(Sender);
  auto* edit = dynamic_cast<TEditQZ*>(Sender);
  TLineEditFrame* frame = edit ? FrameOf(edit) : nullptr;
  TSetFieldValues values;
  if (label && label->property("Tag").toInt() == 1000) {
    values.Kind = sfkLabel;
    edit = nullptr;
  } else if (frame && frame->FrameNumber == 0) {
    values.Kind = sfkCallField;
    values.Fields = {edit == CallEdit ? QStringLiteral("Call") : QStringLiteral("NextCall")};
    values.Field = values.Fields.front();
    label = edit == CallEdit ? CallLabel : NextCallLabel;
    values.ClearField = false;
  } else if (frame) {
    const int side = edit == frame->Dop1Edit ? 0 : 1;
    values.Kind = sfkLineField;
    values.Fields = SetFieldChoices(AllBindings(), 2 * frame->FrameNumber + side);
    values.Field = GetFieldTagName(EditTag(edit));
    label = side == 0 ? frame->Dop1Label : frame->Dop2Label;
    values.ClearField = BindingOf(edit).ClearFlag == 0;
  } else {
    return;
  }
  values.Caption = label->text();
  if (edit) {
    values.TabOrder = edit->Tags;
    values.TabStop = edit == CallEdit || BindingOf(edit).TabStop;
  }
  {
    TSetFieldsForm dialog(values, this);
    if (dialog.exec() == QDialog::Accepted) {
      ApplySetField(edit, label, dialog.Values());
    }
  }
  LayoutLines();
}

void TQSOEntryForm::ApplySetField(TEditQZ* Edit, QLabel* Label, const TSetFieldValues& Values)
{
  const QString section = QSOEntrySection;
  Label->setText(Values.Caption);
  if (FViewSettings) {
    FViewSettings->WriteString(section, Label->objectName() + "_Caption", Values.Caption);
  }
  TEntryFieldBinding* binding = Edit ? MutableBindingOf(Edit) : nullptr;
  if (!binding) {
    return;
  }
  binding->TabOrder = Values.TabOrder;
  binding->TabStop = Values.TabStop;
  Edit->Tags = Values.TabOrder;
  if (Values.Kind == sfkLineField) {
    const int field = GetFieldTagIndex(Values.Field);
    binding->Tag = field >= 0 ? field : binding->Tag;
    binding->ClearFlag = Values.ClearField ? 0 : 1;
    Edit->setProperty("Tag", binding->Tag);
    ApplyFieldHandlers(Edit);
    Edit->installEventFilter(this);
  }
  if (!FViewSettings) {
    return;
  }
  const QString name = Edit->objectName();
  FViewSettings->WriteInteger(section, name + "_TabOrder", binding->TabOrder);
  FViewSettings->WriteBool(section, name + "_TabStop", binding->TabStop);
  if (Values.Kind == sfkLineField) {
    FViewSettings->WriteInteger(section, name + "_ClearField", binding->ClearFlag);
    FViewSettings->WriteInteger(section, name + "_FieldIdent", binding->Tag);
  }
}

void TQSOEntryForm::ApplyFieldHandlers(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  Edit->SetMaxLength(field > 0 && field < FieldTagCount ? FieldTags[size_t(field)].Size : 0);
  const bool filtered = field == efVia || field == efOperator || field == efIOTA || field == efMyIOTA ||
                        field == efWWLoc || field == efMyLocator || field == efState || field == efMyState;
  const int propagationMode = GetFieldTagIndex(QStringLiteral("PropagationMode"));
  const int contestNrSend = GetFieldTagIndex(QStringLiteral("ContestNrSend"));
  const int contestNrReceive = GetFieldTagIndex(QStringLiteral("ContestNrReceive"));
  const int wff = GetFieldTagIndex(QStringLiteral("WFF"));
  const bool upper =
      filtered || field == propagationMode || field == contestNrSend || field == contestNrReceive || field == wff;
  Edit->SetCharCase(upper ? ecUpperCase : ecNormal);
  // Every field's change goes through FieldChange, which acts by the field.
  Edit->OnChange = [this](TEditQZ* Sender) {
    if (!FUpdating) {
      FieldChange(Sender);
    }
  };
  // A field bound anew loses the key filter of its former log field.
  auto* filter = Edit->findChild<TLatinKeyFilter*>(QString(), Qt::FindDirectChildrenOnly);
  if (filtered) {
    Edit->installEventFilter(TLatinKeyFilter::Install(Edit, lkmState));
  } else if (filter) {
    Edit->removeEventFilter(filter);
  }
}

const TEntryFieldBinding& TQSOEntryForm::BindingOf(const TEditQZ* Edit) const
{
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
  std::stable_sort(list.begin(), list.end(), [](TEditQZ* A, TEditQZ* B) { return A->Tags < B->Tags; });
  return list;
}

// ---------------------------------------------------------------- by log field

TEditQZ* TQSOEntryForm::FindEditForLogField(int FieldIdent) const
{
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
  const TEditQZ* edit = FindEditForLogField(FieldIdent);
  return edit ? edit->Text() : QString();
}

void TQSOEntryForm::SetTextForEditForLogField(int FieldIdent, const QString& Text, bool OnlyIfEmpty,
                                              bool NotUseOnChangeEvent)
{
  TEditQZ* edit = FindEditForLogField(FieldIdent);
  if (!edit || (OnlyIfEmpty && !edit->Text().isEmpty())) {
    return;
  }
  const qint32 size = FieldIdent > 0 && FieldIdent < FieldTagCount ? FieldTags[size_t(FieldIdent)].Size : 0;
  const QString text = size > 0 ? Text.left(size) : Text;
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
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    Fields << GetFieldTagName(std::max(EditTag(FLineEditFrames[n]->Dop1Edit), 0));
    if (FLineEditFrames[n]->Binding2.Visible) {
      Fields << GetFieldTagName(std::max(EditTag(FLineEditFrames[n]->Dop2Edit), 0));
    }
  }
}

QString TQSOEntryForm::FindFieldNameForEdit(TEditQZ* Edit) const
{
  return Edit && EditTag(Edit) >= 0 && EditTag(Edit) < FieldTagCount ? GetFieldTagName(EditTag(Edit)) : QString();
}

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
  const bool updating = FUpdating;
  FUpdating = true;
  Edit->SetText(Text);
  FUpdating = updating;
}

// ------------------------------------------------------------------ call input

void TQSOEntryForm::SetAutoInsertData(bool Value)
{
  FAutoInsertData = Value;
  QFont font = CallLabel->font();
  font.setUnderline(!Value);
  CallLabel->setFont(font);
}

bool TQSOEntryForm::IsPortableCall() const
{
  return IsChecked("CheckPortableMenu") && ::IsPortableCall(CallEdit->Text());
}

void TQSOEntryForm::ResetEntry()
{
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    TLineEditFrame* frame = FLineEditFrames[n];
    if (frame->Binding1.ClearFlag == 0) {
      RestoreValueForEdit(frame->Dop1Edit);
    }
    if (frame->Binding2.Visible && frame->Binding2.ClearFlag == 0) {
      RestoreValueForEdit(frame->Dop2Edit);
    }
  }
  const QString report = GetDefaultReport(ActiveEntryRadio().Mode);
  for (int field : {int(efRSTS), int(efRSTR)}) {
    if (TEditQZ* edit = FindEditForLogField(field)) {
      SetFieldText(edit, report);
    }
  }
}

void TQSOEntryForm::CallEditChange(QObject* Sender)
{
  if (AppState == asBusy || AppState == asClosing) {
    return;
  }
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  SearchInLocalBaseTimer.stop();
  if (hooks.StopAutoCQ) {
    hooks.StopAutoCQ();
  }
  CallCaptionLabel->hide();
  CallCaptionLabel->clear();
  if (FAutoInsertData) {
    if (CallEdit->Text().isEmpty()) {
      if (NextCallEdit->isVisibleTo(this) && !NextCallEdit->Text().isEmpty()) {
        SetFieldText(CallEdit, NextCallEdit->Text());
        SetFieldText(NextCallEdit, QString());
      } else if (TakeQueuedCall) {
        SetFieldText(CallEdit, TakeQueuedCall(FPreviousCall));
      }
      if (hooks.ResetCWMode) {
        hooks.ResetCWMode();
      }
    }
    CallsListBox->hide();
    ResetEntry();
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
    if (hooks.SendToDecoder) {
      hooks.SendToDecoder(QStringLiteral("Call"), CallEdit->Text());
    }
  }
  FPreviousCall = CallEdit->Text();
  if (hooks.CallTextChanged) {
    hooks.CallTextChanged(CallEdit->Text());
  }
  if (Sender && hooks.ActiveCallChanged) {
    hooks.ActiveCallChanged(CallEdit->Text(), ActiveEntryRadio().RxFreqHz);
  }
  int heading = 0;
  if (Sender && hooks.TurnRotorToCall && hooks.RotorConnected && hooks.RotorConnected() &&
      EntryBeamHeading(CallEdit->Text().toUpper(), heading)) {
    hooks.TurnRotorToCall(heading);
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
  SearchInLocalBaseTimer.stop();
  const QString call = CallEdit->Text();
  if (call.size() < 3) {
    CallCaptionLabel->hide();
    CallCaptionLabel->clear();
    CallsListBox->hide();
    return;
  }
  IsShowDropDownCall = IsShowDropDownCall && IsChecked("DropDownCallMenu");
  StartLookup(call);
  IsShowDropDownCall = true;
}

void TQSOEntryForm::StartLookup(const QString& Call)
{
  const TEntryRadioState radio = ActiveEntryRadio();
  TEntryLookupRequest request;
  request.Call = Call;
  request.Band = GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0);
  request.Mode = radio.Mode;
  request.ShowDropDownCall = IsShowDropDownCall;
  if (!FModule.LogName().isEmpty()) {
    request.LogFile = FModule.LogConnection.FileName();
    request.LogTable = FModule.LogName();
  }
  request.CallBookFile = FModule.DataFolder() + QStringLiteral("/DATA/CallBook.mdb");
  AddLocalSearchSources(request);
  request.IsUserOf = QSOEntryHooks().IsUserOf;
  if (!request.IsUserOf && DataBaseModule()) {
    TDataBaseModule* module = DataBaseModule();
    request.IsUserOf = [module](const QString& C, bool& LoTW, bool& EQSL, bool& Hamlog) {
      module->IsUserOf(C, LoTW, EQSL, Hamlog);
    };
  }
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
  if (Result.WorkedOnBandMode && !IsChecked("ColorForCountryMenu")) {
    CallEdit->SetColor(WorkedRed);
    if (EntryLookupHooks().ColorDigitalCallBox) {
      EntryLookupHooks().ColorDigitalCallBox(Result.Call, DupeCallColor);
    }
  }
  const auto put = [this](int Field, const QString& Text, bool OnlyIfEmpty) {
    if (!Text.isEmpty()) {
      SetTextForEditForLogField(Field, Text, OnlyIfEmpty, false);
    }
  };
  put(efName, Result.Name, true);
  put(efVia, Result.Via, true);
  SetTextForEditForLogField(efEMail, Result.EMail, false, false);  // also emptied
  if (!IsPortableCall()) {
    put(efQTH, Result.QTH, true);
    put(efState, Result.State, true);
    put(efCounty, Result.County, true);
    put(efWWLoc, Result.WWLoc, true);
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
  CallCaptionLabel->setText(Result.Services.isEmpty() ? QString() : "(" + Result.Services.join(", ") + ")");
  CallCaptionLabel->setVisible(!Result.Services.isEmpty());
}

void TQSOEntryForm::TakeCallFromList()
{
  const QListWidgetItem* item = CallsListBox->currentItem();
  CallsListBox->hide();
  CallEdit->setFocus();
  if (item) {
    IsShowDropDownCall = false;
    CallEdit->SetText(item->text());
  }
  CallEdit->SetSelStart(int(CallEdit->Text().size()));
}

void TQSOEntryForm::ClearCall()
{
  CallEdit->SetText(QString());
  if (!FCallChangeAttached) {
    CallEditChange(nullptr);
  }
}

// ---------------------------------------------------------------------- saving

TEntryFieldTexts TQSOEntryForm::EntryFieldTexts() const
{
  TEntryFieldTexts texts;
  texts << qMakePair(int(efCall), CallEdit->Text());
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

qint64 TQSOEntryForm::InsertSave()
{
  if (!RunChecks()) {
    return -1;
  }
  TQSOEntrySaver saver(FModule, FSave);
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
  const bool dialog = IsChecked("SetDateTimeQSOMenu") && ShowSetDateTimeDialog && ShowSetDateTimeDialog(values);
  return saver.UpdateQSO(FEditKey, EntryFieldTexts(), ActiveEntryRadio(), dialog ? &values : nullptr);
}

qint64 TQSOEntryForm::SaveQSO()
{
  qint64 result = -1;
  if (!CallEdit->Text().isEmpty()) {
    const TQSOEntryHooks& hooks = QSOEntryHooks();
    if (IsChecked("AutoInsertCallToSpotMenu") && hooks.AddLocalSpot) {
      hooks.AddLocalSpot(CallEdit->Text(), ActiveEntryRadio().Mode, ActiveEntryRadio().RxFreqHz);
    }
    if (IsChecked("SaveToInternalCallbookWhenSaveMenu")) {
      AddCallDataToInternalCallbookButtonClick();
    }
    try {
      result = FEditMode ? EditSave() : InsertSave();
    } catch (const TSqlError& E) {
      ShowExceptionInfo(this, E);
      result = -1;
    }
  }
  SetAutoInsertData(true);
  if (result >= 0 && !FEditMode) {
    ClearCall();
  }
  return result;
}

void TQSOEntryForm::SaveButtonClick(QObject* Sender)
{
  const qint64 key = SaveQSO();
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
      if (EditTag(edit) > 0 && EditTag(edit) < FieldTagCount && (edit == frame->Dop1Edit || frame->Binding2.Visible)) {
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
  const int row = std::clamp(FModule.RecNo() + Step, 0, std::max(FModule.RecordCount() - 1, 0));
  if (!FModule.MoveTo(row)) {
    return;
  }
  TLogRecord values;
  FModule.LogDataSet.GetRecord(values);
  FEditKey = values[0].toLongLong();
  LoadRecord();
}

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
  SetDateTimerTimer();
  ClearCall();
}

// ------------------------------------------------------------------------ keys

bool TQSOEntryForm::CallFieldCommand()
{
  const TEntryRadioState radio = ActiveEntryRadio();
  const TCallFieldCommand command = ParseCallFieldCommand(CallEdit->Text(), radio.RxFreqHz);
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  if (command.Kind == cckNone) {
    return false;
  }
  if (command.Kind == cckMode) {
    if (hooks.SetModeName) {
      hooks.SetModeName(command.Mode, radio.RxFreqHz);
    }
  } else if (hooks.SetRxFreq && !hooks.SetRxFreq(command.FreqHz)) {
    hooks.SetRxFreq(0);
  }
  ClearCall();
  GlobalCatProc();
  return true;
}

void TQSOEntryForm::MoveFocus(bool Forward)
{
  const std::vector<TEditQZ*> list = TabOrderList();
  const auto focused = std::find(list.begin(), list.end(), focusWidget());
  const int count = int(list.size());
  // From outside the list, forward starts at the first field, backward at
  // the last.
  const int start = focused == list.end() ? (Forward ? count - 1 : 0) : int(focused - list.begin());
  for (int step = 1; step <= count; ++step) {
    TEditQZ* edit = list[size_t(((start + (Forward ? step : -step)) % count + count) % count)];
    const bool tabStop = edit == CallEdit || BindingOf(edit).TabStop;
    if (tabStop && edit->isVisibleTo(this)) {
      edit->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void TQSOEntryForm::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
  if (CallsListBox->isVisible() && CallsListBox->hasFocus()) {
    return;
  }
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  const bool alt = Shift.testFlag(Qt::AltModifier);
  const bool shift = Shift.testFlag(Qt::ShiftModifier);
  if (Key == Qt::Key_Space && IsChecked("SpaceNextFieldMenu")) {
    Key = Qt::Key_Tab;
  }
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  if (hooks.MainHotKey && hooks.MainHotKey(Key, Shift)) {
    Key = 0;
    return;
  }
  const auto consume = [&Key] { Key = 0; };
  switch (Key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (ctrl) {
        if (TCallsQueueForm* queue = CallsQueueForm(); queue && queue->isVisible()) {
          queue->activateWindow();
          queue->setFocus();
        }
      } else {
        MoveFocus(!(shift || Key == Qt::Key_Backtab));
      }
      consume();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      consume();
      if (alt) {
        AddCallDataToInternalCallbookButtonClick();
        break;
      }
      if (ctrl) {
        SaveQSO();
      } else if (shift) {
        if (SaveQSO() >= 0) {
          close();
        }
      } else if (Sender == CallEdit && CallFieldCommand() && focusWidget() == CallEdit) {
        break;
      } else if (IsChecked("EnterSaveQSOMenu") && !CallEdit->Text().isEmpty()) {
        SaveQSO();
      } else {
        MoveFocus(true);
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (Shift != Qt::NoModifier) {
        break;
      }
      auto* edit = dynamic_cast<TEditQZ*>(Sender);
      const bool reportField = edit && IsReportField(EditTag(edit)) && edit != CallEdit;
      if (reportField && IsChecked("ChangeRSTbyUPDOWNkeysMenu")) {
        break;  // the report field steps its report
      }
      if (CallsListBox->isVisible()) {
        break;  // the call field moves into the list
      }
      MoveFocus(Key == Qt::Key_Down);
      consume();
      break;
    }
    case Qt::Key_Delete:
      if (ctrl) {
        ClearCall();
        consume();
      }
      break;
    case Qt::Key_A:
      if (ctrl) {
        if (FEditMode) {
          MoveEditRecord(1);
        } else if (auto* edit = dynamic_cast<TEditQZ*>(Sender)) {
          edit->SelectAll();
        }
        consume();
      }
      break;
    case Qt::Key_D:
      if (alt) {
        SetAutoInsertData(!FAutoInsertData);
        consume();
      }
      break;
    case Qt::Key_Q:
      if (ctrl) {
        FEditMode ? MoveEditRecord(-1) : SetEditMode(true);
        consume();
      }
      break;
    case Qt::Key_S:
      if (ctrl) {
        if (hooks.AddLocalSpot) {
          hooks.AddLocalSpot(CallEdit->Text(), ActiveEntryRadio().Mode, ActiveEntryRadio().RxFreqHz);
        }
        consume();
      } else if (alt) {
        if (hooks.ShowStateCountyStatistic) {
          hooks.ShowStateCountyStatistic();
        }
        consume();
      }
      break;
    case Qt::Key_W:
      if (alt) {
        ClearCall();
        consume();
      }
      break;
    case GraveAccentKey:
      if (!ctrl && !alt) {
        const TQZIniFile* main = FModule.MainSettings();
        if (!main || main->ReadBool(QStringLiteral("HotKeys"), QStringLiteral("TildaClearQSOEntry"), true)) {
          ClearCall();
          consume();
        }
      }
      break;
    case Qt::Key_Escape:
      if (FEditMode) {
        SetEditMode(false);
        consume();
      }
      break;
    default:
      break;
  }
}

void TQSOEntryForm::FormKeyPress(QChar& Key)
{
  if (CallsListBox->isVisible() && CallsListBox->hasFocus()) {
    return;
  }
  if (DropEntryCharacter(Key, CWOperatingMode(), IsChecked("SpaceNextFieldMenu"))) {
    Key = QChar();
  }
}

void TQSOEntryForm::FieldKeyDown(TEditQZ* Edit, int& Key, Qt::KeyboardModifiers Shift)
{
  if (Edit == CallEdit) {
    CallEditKeyDown(Key);
    return;
  }
  if (Edit == NextCallEdit) {
    if (Key == Qt::Key_Space) {
      CallEdit->setFocus();
      CallEdit->SetSelStart(int(CallEdit->Text().size()));
      Key = 0;
    }
    return;
  }
  const int field = EditTag(Edit);
  if (IsReportField(field)) {
    RSTEditKeyDown(Edit, Key);
  } else if (field == GetFieldTagIndex(QStringLiteral("PropagationMode")) &&
             (Key == Qt::Key_PageDown || (Key == Qt::Key_Down && Shift.testFlag(Qt::ControlModifier)))) {
    PickFromList(Edit, PropagationModes());
    Key = 0;
  }
}

void TQSOEntryForm::CallEditKeyDown(int& Key)
{
  switch (Key) {
    case Qt::Key_Escape:
      CallsListBox->hide();
      break;
    case Qt::Key_Space:
      if (NextCallEdit->isVisibleTo(this)) {
        NextCallEdit->setFocus();
        NextCallEdit->SetSelStart(int(NextCallEdit->Text().size()));
      }
      Key = 0;
      break;
    case Qt::Key_PageDown:
      SearchInLocalBaseTimerTimer();
      Key = 0;
      break;
    case Qt::Key_Down:
      if (CallsListBox->isVisible()) {
        CallsListBox->setFocus();
        CallsListBox->setCurrentRow(CallsListBox->count() > 0 ? 0 : -1);
        Key = 0;
      }
      break;
    default:
      break;
  }
}

void TQSOEntryForm::CallsListKeyDown(int& Key)
{
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    TakeCallFromList();
    Key = 0;
  } else if (Key == Qt::Key_Escape) {
    CallsListBox->hide();
    CallEdit->setFocus();
    Key = 0;
  }
}

// ----------------------------------------------------------------- field editors

void TQSOEntryForm::FieldEnter(TEditQZ* Edit)
{
  // All of it, reports too: a whole report typed over the strength digit
  // alone would read "55899".
  if (!Edit->Text().isEmpty()) {
    Edit->SelectAll();
  }
}

void TQSOEntryForm::FieldExit(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  if ((field == efIOTA || field == efMyIOTA) && !IsValidIOTAReference(Edit->Text())) {
    MSG(Edit->Text() + " is an invalid IOTA number" + "\r\n" + "Valid IOTA number as EU-123",
        QStringLiteral("Invalid IOTA"), mbOK | mbIconError);
  }
}

void TQSOEntryForm::PickFromList(TEditQZ* Edit, const QStringList& Items)
{
  const QRect field(Edit->mapToGlobal(QPoint(0, 0)), Edit->size());
  QString result;
  ShowDropDownList(field, 100, Edit->Text(), &Items, result);
  Edit->SetText(result);
}

void TQSOEntryForm::FieldDblClick(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  TCountryData country;
  GetCountryDataForCall(CallEdit->Text().toUpper(), TodayDayNumber(), country);
  if (field == efIOTA || field == efMyIOTA) {
    QStringList references;
    GetIOTAListForCall(CallEdit->Text(), references);
    PickFromList(Edit, references);
  } else if (field == efState || field == efCounty) {
    QString code = Edit->Text();
    SelectStateCountyCode(country.MainPref, GetTextFromEditForLogField(efState), code,
                          field == efState ? sckState : sckCounty);
    Edit->SetText(code);
  } else if (field == GetFieldTagIndex(QStringLiteral("ContestName"))) {
    QString contest;
    if (hooks.SelectContestID && hooks.SelectContestID(contest)) {
      Edit->SetText(contest);
    }
  } else if (field == GetFieldTagIndex(QStringLiteral("PropagationMode"))) {
    PickFromList(Edit, PropagationModes());
  } else if (field == efEMail) {
    if (hooks.SendEMail) {
      hooks.SendEMail(Edit->Text());
    }
  } else if (field > 0 && Edit != NextCallEdit) {
    const QString value = TQSOEntrySaver(FModule, FSave).LastFieldValue(CallEdit->Text(), field);
    if (!value.isEmpty()) {
      Edit->SetText(value);
    }
  }
}

void TQSOEntryForm::FieldChange(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  const TQZIniFile* main = FModule.MainSettings();
  const bool qthUpper = !main || main->ReadBool(QStringLiteral("Language"), QStringLiteral("QTHUpperLetter"), true);
  if (field == efName || (field == efQTH && qthUpper)) {
    const QString capitalised = CapitalizeNameText(Edit->Text());
    if (capitalised != Edit->Text()) {
      const int caret = Edit->SelStart();
      SetFieldText(Edit, capitalised);
      Edit->SetSelStart(caret);
    }
  }
  static const std::map<int, QString> DecoderFields = {{efName, QStringLiteral("Name")},
                                                       {efQTH, QStringLiteral("QTH")},
                                                       {efRSTR, QStringLiteral("RSTR")},
                                                       {efRSTS, QStringLiteral("RSTS")},
                                                       {efWWLoc, QStringLiteral("Locator")}};
  if (const auto decoder = DecoderFields.find(field); decoder != DecoderFields.end() && hooks.SendToDecoder) {
    hooks.SendToDecoder(decoder->second, Edit->Text());
  }
  if (field == efIOTA || field == efMyIOTA) {
    const QString text = Edit->Text();
    const bool valid = !text.isEmpty() && IsValidIOTAReference(text);
    QString description;
    if (valid && hooks.IOTADescription) {
      description = hooks.IOTADescription(text);
    } else if (valid && DataBaseModule()) {
      description = DataBaseModule()->GetIOTADescription(text);
    }
    Edit->setToolTip(description);
  }
  if (field == efWWLoc || field == efMyLocator) {
    InfoLabelsCaption();
  }
}

void TQSOEntryForm::RSTEditKeyDown(TEditQZ* Edit, int& Key)
{
  if (!IsChecked("ChangeRSTbyUPDOWNkeysMenu") || (Key != Qt::Key_Up && Key != Qt::Key_Down)) {
    return;
  }
  Edit->SetText(StepReport(Edit->Text(), Key == Qt::Key_Up));
  Edit->SetSelStart(int(Edit->Text().size()));
  Key = 0;
}

// ------------------------------------------------------------------ the radio

void TQSOEntryForm::GlobalCatProc()
{
  const TEntryRadioState radio = ActiveEntryRadio();
  FreqLabel->setText(FreqText(radio.TxFreqHz));
  BandLabel->setText(GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0));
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
  CallEditChange(nullptr);
}

void TQSOEntryForm::ModeChangeProc()
{
  GlobalCatProc();
  CallEditChange(nullptr);
}

void TQSOEntryForm::SetCWSpeedLabel()
{
  const bool show = ActiveEntryRadio().Mode == QLatin1String("CW") && IsChecked("ShowCWSpeedMenu");
  CWSpeedLabel->setVisible(show);
  CWSpeedLabel->setText(show && CWSpeed ? "[" + QString::number(CWSpeed()) + "]" : QString());
}

void TQSOEntryForm::SetDateTimerTimer()
{
  if (FEditMode) {
    SetCaption(QStringLiteral("Edit mode!"));
    return;
  }
  const QDateTime now = NowUTC();
  SetCaption(QStringLiteral("Radio") + QString::number(ActiveEntryRadio().NumberRadio) + QStringLiteral(" (") +
             QLocale().toString(now.date(), QLocale::ShortFormat) + " " +
             QLocale().toString(now.time(), QLocale::LongFormat).section(u' ', 0, 0) + ")");
}

void TQSOEntryForm::TuneBy(qint64 StepHz)
{
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  if (!hooks.SetRxFreq) {
    return;
  }
  const auto current = qint64(ActiveEntryRadio().RxFreqHz);
  if (!hooks.SetRxFreq(quint64(std::max<qint64>(current + StepHz, 0)))) {
    hooks.SetRxFreq(0);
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
  if (!frameGeometry().contains(Event->globalPosition().toPoint()) || delta == 0) {
    TCaptionPanelForm::wheelEvent(Event);
    return;
  }
  delta < 0 ? FormMouseWheelDown() : FormMouseWheelUp();
  Event->accept();
}

bool TQSOEntryForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == CallsListBox) {
    if (Event->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(Event)->key();
      CallsListKeyDown(key);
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
        return key == 0;
      }
      break;
    case QEvent::Wheel:
      wheelEvent(static_cast<QWheelEvent*>(Event));
      return true;
    case QEvent::FocusIn:
      if (edit != CallEdit && edit != NextCallEdit) {
        FieldEnter(edit);
      }
      break;
    case QEvent::FocusOut:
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
  for (const QString& warning : DoubledFieldWarnings(fields)) {
    MSG(warning, QStringLiteral("Warning!"), mbOK | mbIconError);
  }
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
  if (Event->isAccepted()) {
    deleteLater();
  }
}

void TQSOEntryForm::changeEvent(QEvent* Event)
{
  TCaptionPanelForm::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow() && AppState == asRunning &&
      QSOEntryHooks().EntryActivated) {
    QSOEntryHooks().EntryActivated();
  }
}

TQSOEntryForm* QSOEntryForm()
{
  return GQSOEntryForm.data();
}

namespace {

// The dialog's starting state: the log's current QSO, the active radio.
TQSOEntryDateTimeSource EntryDateTimeSource(TLogDataModule& Module)
{
  TQSOEntryDateTimeSource source;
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
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  const TQSOEntryDateTimeValues chosen = dialog.Values();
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

void RegisterQSOEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                          std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("TQSOEntryForm"), [=](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TQSOSave* save = SaveOf ? SaveOf() : nullptr;
    if (!module || !save || GQSOEntryForm) {
      return GQSOEntryForm.data();
    }
    TQZIniFile* viewSettings = ViewSettingsOf ? ViewSettingsOf() : nullptr;
    UseSavedRadioState(ViewSettingsOf);
    auto* entry = new TQSOEntryForm(*module, *save, viewSettings, Owner);
    entry->ShowSetDateTimeDialog = [entry, module, viewSettings](TEntryDateTimeBandMode& Values) {
      return ShowEntryDateTimeDialog(entry, *module, viewSettings, Values);
    };
    entry->TakeQueuedCall = TakeCallFromQueue;
    return entry;
  });
}
