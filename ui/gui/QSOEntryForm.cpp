#include "ui/gui/QSOEntryForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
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
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/QSOEntryHooks.h"
#include "ui/TranslateKeyToLatin.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/DropDownListForm.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"
#include "ui/gui/StateCountyListForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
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

bool IsReportField(int Field)
{
  return Field == efRSTR || Field == efRSTS;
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
    SaveButton->setText(QStringLiteral("✓"));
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
  const int w = width();
  const int h = height();
  const bool second = Binding2.Visible;
  Dop2Edit->setVisible(second);
  if (FQSOEditFrameType == qefCallFrame) {
    Dop1Edit->setGeometry(1, 0, second ? w / 2 - 1 - 20 - 1 : w - 20 - 2, h - 1);
    SaveButton->setGeometry(Dop1Edit->geometry().right() + 1, 0, 20, h - 1);
    if (second) {
      const int left = SaveButton->geometry().right() + 2;
      Dop2Edit->setGeometry(left, 0, w - 1 - left, h - 1);
    }
    return;
  }
  Dop2Label->setVisible(second);
  Dop1Label->adjustSize();
  Dop2Label->adjustSize();
  Dop1Label->move(1, (h - Dop1Label->height()) / 2);
  const int left1 = 1 + Label1Width;
  Dop1Edit->setGeometry(left1, 0, second ? w / 2 - left1 - 1 : w - 1 - left1, h - 1);
  if (second) {
    Dop2Label->move(w / 2 + 1, (h - Dop2Label->height()) / 2);
    const int left2 = w / 2 + 1 + Label2Width;
    Dop2Edit->setGeometry(left2, 0, w - 1 - left2, h - 1);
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

  auto* callLabels = new QWidget(body);
  callLabels->setObjectName(QStringLiteral("CallLabelsPanel"));
  auto* callLabelsLayout = new QHBoxLayout(callLabels);
  callLabelsLayout->setContentsMargins(2, 0, 2, 0);
  CallLabel = NewLabel("CallLabel", QStringLiteral("Call"), callLabels);
  CallLabel->setProperty("Tag", 1000);
  CallLabel->installEventFilter(this);
  CallCaptionLabel = NewLabel("CallCaptionLabel", QString(), callLabels);
  CallCaptionLabel->hide();
  NextCallLabel = NewLabel("NextCallLabel", QStringLiteral("Next Call"), callLabels);
  NextCallLabel->setProperty("Tag", 1000);
  if (FViewSettings) {
    CallLabel->setText(FViewSettings->ReadString(QSOEntrySection, QStringLiteral("CallLabel_Caption"), "Call"));
    NextCallLabel->setText(
        FViewSettings->ReadString(QSOEntrySection, QStringLiteral("NextCallLabel_Caption"), "Next Call"));
  }
  callLabelsLayout->addWidget(CallLabel);
  callLabelsLayout->addWidget(CallCaptionLabel);
  callLabelsLayout->addStretch();
  callLabelsLayout->addWidget(NextCallLabel);
  callLabelsLayout->addStretch();
  layout->addWidget(callLabels);

  FramesPanel = new QWidget(body);
  FramesPanel->setObjectName(QStringLiteral("FramesPanel"));
  FFramesLayout = new QVBoxLayout(FramesPanel);
  FFramesLayout->setContentsMargins(0, 0, 0, 0);
  FFramesLayout->setSpacing(1);
  layout->addWidget(FramesPanel, 1);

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
  layout->addWidget(BottomPanel);
  setCentralWidget(body);

  BuildPopupMenu();
  ReadCheckItems();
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
  FreqCaptionLabel = NewLabel("FreqCaptionLabel", QStringLiteral("Freq:"), FreqPanel);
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
  QMenu* cwMode = FPopupMenu->addMenu(QStringLiteral("CW mode..."));
  auto* cwGroup = new QActionGroup(this);
  for (const TCheckItemDef& def : CheckItemDefs) {
    const QString name = QLatin1String(def.Name);
    if (name.startsWith(QLatin1String("Show")) || name.endsWith(QLatin1String("InfoMenu"))) {
      addCheck(visible, def);
    } else if (name.startsWith(QLatin1String("ClearOn"))) {
      addCheck(clear, def);
    } else if (name == QLatin1String("NormalModeMenu") || name == QLatin1String("DXpedtionModeMenu") ||
               name == QLatin1String("DXHunterModeMenu")) {
      cwGroup->addAction(addCheck(cwMode, def));
    } else {
      addCheck(FPopupMenu, def);
    }
  }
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
                           "WAZITUSunSetInfoMenu", "ShowBottomPanelMenu", "ShowCWSpeedMenu"}) {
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
  FPopupMenu->addSeparator();
  connect(FPopupMenu->addAction(QStringLiteral("Clear QSO data (Alt+W)")), &QAction::triggered, this,
          [this] { ClearCall(); });
  connect(FPopupMenu->addAction(QStringLiteral("Close")), &QAction::triggered, this, [this] { close(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { FPopupMenu->popup(mapToGlobal(Pos)); });
}

QAction* TQSOEntryForm::CheckItem(const QString& Name) const
{
  const auto found = FCheckItems.find(Name);
  return found == FCheckItems.end() ? nullptr : found->second;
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
  int maxLabel1 = 0;
  int maxLabel2 = 0;
  for (int n = 0; n < Count; ++n) {
    auto* frame = new TLineEditFrame(n == 0 ? qefCallFrame : qefEditFrame, n, FramesPanel);
    frame->Binding1 = ReadEntryFieldBinding(FViewSettings, n, 0);
    frame->Binding2 = ReadEntryFieldBinding(FViewSettings, n, 1);
    frame->Dop1Edit->setProperty("Tag", frame->Binding1.Tag);
    frame->Dop2Edit->setProperty("Tag", frame->Binding2.Tag);
    frame->Dop1Edit->Tags = frame->Binding1.TabOrder;
    frame->Dop2Edit->Tags = frame->Binding2.TabOrder;
    for (TEditQZ* edit : {frame->Dop1Edit, frame->Dop2Edit}) {
      edit->OnKeyDown = [this](TEditQZ* Sender, int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Sender, Key, Shift);
        if (Key != 0) {
          FieldKeyDown(Sender, Key, Shift);
        }
      };
      edit->OnKeyPress = [this](TEditQZ*, QChar& Key) { FormKeyPress(Key); };
    }
    if (n > 0) {
      const QString section = QSOEntrySection;
      const auto caption = [&](int Side, int Tag) {
        const QString fallback = Tag > 0 ? GetFieldTagName(Tag) : QString();
        return FViewSettings ? FViewSettings->ReadString(section, EntryLabelName(n, Side) + "_Caption", fallback)
                             : fallback;
      };
      frame->Dop1Label->setText(caption(0, frame->Binding1.Tag));
      frame->Dop2Label->setText(caption(1, frame->Binding2.Tag));
      ApplyFieldHandlers(frame->Dop1Edit);
      ApplyFieldHandlers(frame->Dop2Edit);
      maxLabel1 = std::max(maxLabel1, frame->Dop1Label->sizeHint().width() + 3);
      maxLabel2 = std::max(maxLabel2, frame->Dop2Label->sizeHint().width() + 3);
    }
    FFramesLayout->addWidget(frame, n == 0 && IsChecked("BigCallFieldMenu") ? 3 : 2);
    FLineEditFrames.push_back(frame);
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    frame->Label1Width = maxLabel1;
    frame->Label2Width = maxLabel2;
  }
  TLineEditFrame* callLine = FLineEditFrames.front();
  CallEdit = callLine->Dop1Edit;
  NextCallEdit = callLine->Dop2Edit;
  SaveButton = callLine->SaveButton;
  NextCallLabel->setVisible(callLine->Binding2.Visible);
  TLatinKeyFilter::Install(CallEdit, lkmCall);
  TLatinKeyFilter::Install(NextCallEdit, lkmCall);
  CallEdit->SetCopyAfterSelect(IsChecked("AutoCopyCallToClipboardMenu"));
  connect(SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(SaveButton); });
  CallEdit->OnChange = [this](TEditQZ* Sender) {
    if (FCallChangeAttached && !FUpdating) {
      CallEditChange(Sender);
    }
  };
  CallsListBox->raise();
  for (TEditQZ* edit : TabOrderList()) {
    RestoreValueForEdit(edit);
    // Installed last, so the window sees a field's events before the
    // field's key filter does.
    edit->installEventFilter(this);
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
  if (filtered) {
    TLatinKeyFilter::Install(Edit, lkmState);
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
    CallEdit->SetColor(MoneyGreen);
    if (!CallEdit->Text().isEmpty()) {
      SearchInLocalBaseTimer.start();
    }
    if (hooks.SendToDecoder) {
      hooks.SendToDecoder(QStringLiteral("Call"), CallEdit->Text());
    }
  }
  FPreviousCall = CallEdit->Text();
  if (Sender && hooks.ActiveCallChanged) {
    hooks.ActiveCallChanged(CallEdit->Text(), ActiveEntryRadio().RxFreqHz);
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
      MakeCallInfoTexts(CallEdit->Text(), GetTextFromEditForLogField(efWWLoc), P150C, false, NowUTC());
  CountryLabel->setText(texts.CountryLabel);
  AzDistLatLonLabel->setText(texts.AzDistLatLon);
  WAZITUSunSetLabel->setText(texts.WAZITUSunSet);
  BottomPanels[0]->setText(texts.Panel0);
  BottomPanels[1]->setText(texts.Panel1);
  BottomPanels[2]->setText(texts.Panel2);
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
  }
  const auto put = [this](int Field, const QString& Text, bool OnlyIfEmpty) {
    if (!Text.isEmpty()) {
      SetTextForEditForLogField(Field, Text, OnlyIfEmpty, false);
    }
  };
  put(efName, Result.Name, true);
  put(efVia, Result.Via, true);
  put(efEMail, Result.EMail, false);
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
        break;  // the internal callbook is not part of this window yet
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
  if (IsReportField(EditTag(Edit)) && Edit->Text().size() >= 2) {
    // The strength digit, the one the operator changes most.
    Edit->SetSelStart(1);
    Edit->SetSelLength(1);
  } else if (!Edit->Text().isEmpty()) {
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
  SetCaption(QStringLiteral("Radio1 (") + QLocale().toString(now.date(), QLocale::ShortFormat) + " " +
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
  if (Watched == CallLabel) {
    if (Event->type() == QEvent::MouseButtonPress) {
      SetAutoInsertData(!FAutoInsertData);  // CallLabelClick
    }
    return false;
  }
  auto* edit = dynamic_cast<TEditQZ*>(Watched);
  if (!edit) {
    return false;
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
  GlobalCatProc();
  InfoLabelsCaption();
  SetDateTimerTimer();
  SetDateTimer.start();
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
