/*
 * Edits how country statuses look, sound and rank, and puts changes into effect at once instead of
 * waiting for OK. A handler typically writes one key to the settings file, has
 * ReadCountryStatusPriorities() rebuild the shared status tables from it and redraws from those
 * tables, so the write must come before the reread. There is one frame per status, and a frame
 * asks the page through OnRestack to put the frames back into priority order. The page also edits
 * the selected calls and the logs and date periods of two statistics, which are recalculated when
 * their input changes.
 */
#include "ui/gui/SetupColorPage.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/gui/AlarmSoundPlayerQt.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "refdata/CallSignHelpers.h"
#include "ui/ProgramStatistics.h"
#include "ui/SetupSettings.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tuple>

namespace {

const QString ColorSection = QStringLiteral("ColorOfCountryStatus");
const char* const SpotMachine = "SpotMachine";

// The first status that has alarm controls.
constexpr int FirstAlarmStatus = cfsiNewCall;

// The box is created without a parent; adding it to the grid hands it to the frame that owns the
// layout.
QCheckBox* AddCheck(QGridLayout* Grid, const char* Name, const QString& Caption, int Row, int Column)
{
  auto* box = new QCheckBox(Caption);
  box->setObjectName(QLatin1String(Name));
  Grid->addWidget(box, Row, Column);
  return box;
}

QPushButton* AddButton(QGridLayout* Grid, const char* Name, const QString& Caption, int Row, int Column)
{
  auto* button = new QPushButton(Caption);
  button->setObjectName(QLatin1String(Name));
  Grid->addWidget(button, Row, Column);
  return button;
}

}  // namespace

// ---------------------------------------------------------------- one frame

TSetupForCountryStatusFrame::TSetupForCountryStatusFrame(TAlarmStatusIdent AIdent, TQZIniFile& MainIni, QWidget* Parent)
    : QFrame(Parent), Ident(AIdent), FMainIni(MainIni)
{
  // The number keeps the object names of the frames apart: status 3 gives
  // "SetupForCountryStatusFrame3".
  setObjectName(QStringLiteral("SetupForCountryStatusFrame") + QString::number(int(Ident)));
  setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(this);
  FTitle = new QLabel(AlarmStatusInfo(Ident).Caption);
  FTitle->setObjectName(QStringLiteral("TitlePanel"));
  // A label does not paint its own background by default; without this the status colour set in
  // ShowStatus() would not show.
  FTitle->setAutoFillBackground(true);
  FTitle->setMinimumWidth(260);
  grid->addWidget(FTitle, 0, 0, 1, 4);
  FHighlight = AddCheck(grid, "HighlightCheckBox", QStringLiteral("Highlight color"), 1, 0);
  FTransparent = AddCheck(grid, "TransparentCheckBox", QStringLiteral("Not change background color"), 1, 1);
  connect(AddButton(grid, "ColorButton", QStringLiteral("Color"), 1, 2), &QPushButton::clicked, this,
          &TSetupForCountryStatusFrame::ChooseColor);
  connect(AddButton(grid, "FontButton", QStringLiteral("Font"), 1, 3), &QPushButton::clicked, this,
          &TSetupForCountryStatusFrame::ChooseFont);
  // Statuses below the first alarm status get no alarm controls, and FSoundFile then stays null.
  // ShowStatus() and Connect() test that pointer to tell the two kinds of frame apart.
  if (int(Ident) >= FirstAlarmStatus) {
    AddAlarmControls();
  }
  // The order matters: the controls must exist before they are filled, and they are filled before
  // the handlers that write to the settings are connected.
  ShowStatus();
  Connect();
}

void TSetupForCountryStatusFrame::AddAlarmControls()
{
  // The cast relies on the constructor having installed a grid layout on this frame.
  auto* grid = static_cast<QGridLayout*>(layout());
  FAlarmedSpot = AddCheck(grid, "AlarmedSpotCheckBox", QStringLiteral("Alarmed spot"), 2, 0);
  FSound = AddCheck(grid, "SoundCheckBox", QStringLiteral("Sound for alarmed spot"), 2, 1);
  FSoundJT = AddCheck(grid, "SoundJTCheckBox", QStringLiteral("Sound for <Active calls for FT8/FT4>"), 2, 2);
  FSoundFile = new QLineEdit;
  FSoundFile->setObjectName(QStringLiteral("SoundFileEdit"));
  grid->addWidget(FSoundFile, 3, 0, 1, 3);
  connect(AddButton(grid, "TestButton", QStringLiteral("Test"), 3, 3), &QPushButton::clicked, this,
          &TSetupForCountryStatusFrame::TestSound);
}

// The middle part of the settings keys. For a name X the highlight switch is stored as
// UseHighlightXStatus and the transparent switch as UseXStatusTransparent, so a changed name would
// lose the stored values.
QString TSetupForCountryStatusFrame::Name() const
{
  return AlarmStatusInfo(Ident).SettingsName;
}

void TSetupForCountryStatusFrame::ShowStatus()
{
  const TAlarmStatus& status = CountryStatusStyles()->AlarmStatuses[Ident];
  // Blocked because setChecked() would otherwise fire the toggled handlers, which write to the
  // settings and come back here through Reread().
  const QSignalBlocker blockHighlight(FHighlight);
  const QSignalBlocker blockTransparent(FTransparent);
  FHighlight->setChecked(status.UseHighlight);
  FTransparent->setChecked(status.TransparentFont);
  QPalette palette = FTitle->palette();
  // Start from the neutral button colour and the font of the frame, so that a colour or font shown
  // earlier does not remain when the highlight is switched off.
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  FTitle->setFont(font());
  if (status.UseHighlight) {
    FTitle->setFont(FontToQFont(status.Font));
    palette.setColor(QPalette::WindowText, ColorToQColor(status.Font.Color));
    // A transparent status changes only font and text colour; the title keeps the neutral
    // background.
    if (!status.TransparentFont) {
      palette.setColor(QPalette::Window, ColorToQColor(status.Color));
    }
  }
  FTitle->setPalette(palette);
  // Only frames with alarm controls get here. Their signals are blocked for the same reason as
  // above, including textChanged of the file name.
  if (FSoundFile != nullptr) {
    const QSignalBlocker blockAlarm(FAlarmedSpot);
    const QSignalBlocker blockSound(FSound);
    const QSignalBlocker blockJT(FSoundJT);
    const QSignalBlocker blockFile(FSoundFile);
    FAlarmedSpot->setChecked(status.AlarmedSpot);
    FSound->setChecked(status.AlarmSoundForSpot);
    FSoundJT->setChecked(status.AlarmSoundForJT);
    FSoundFile->setText(status.SoundFile);
  }
}

void TSetupForCountryStatusFrame::Connect()
{
  connect(FHighlight, &QCheckBox::toggled, this, [this](bool On) {
    FMainIni.WriteBool(ColorSection, QStringLiteral("UseHighlight") + Name() + QStringLiteral("Status"), On);
    // Switching the highlight also asks the page to restack the frames; the transparent switch
    // below only redraws this one.
    Reread(true);
  });
  connect(FTransparent, &QCheckBox::toggled, this, [this](bool On) {
    FMainIni.WriteBool(ColorSection, QStringLiteral("Use") + Name() + QStringLiteral("StatusTransparent"), On);
    Reread(false);
  });
  if (FSoundFile == nullptr) {
    return;
  }
  // The alarm handlers reread the tables but do not redraw, as the title shows nothing that
  // depends on them.
  connect(FAlarmedSpot, &QCheckBox::toggled, this, [this](bool On) {
    WriteBool(SpotMachine, QStringLiteral("AlarmedSpot") + Name() + QStringLiteral("Status"), On);
  });
  connect(FSound, &QCheckBox::toggled, this,
          [this](bool On) { WriteBool(SpotMachine, QStringLiteral("Alarm") + Name(), On); });
  connect(FSoundJT, &QCheckBox::toggled, this,
          [this](bool On) { WriteBool("ActiveCallsWindow", QStringLiteral("Alarm") + Name(), On); });
  // Runs on each change of the text, so every keystroke is stored. A call of Reread() here would
  // set the text again and throw the cursor to its end while the user types.
  connect(FSoundFile, &QLineEdit::textChanged, this, [this](const QString& Text) {
    FMainIni.WriteString(QLatin1String(SpotMachine), QStringLiteral("AlarmSound") + Name(), Text);
    ReadCountryStatusPriorities(FMainIni);
  });
}

// Stores an alarm switch and makes it take effect without redrawing the frame.
void TSetupForCountryStatusFrame::WriteBool(const char* Section, const QString& Key, bool Value)
{
  FMainIni.WriteBool(QLatin1String(Section), Key, Value);
  ReadCountryStatusPriorities(FMainIni);
}

// Brings the tables and then this frame up to date after a write to the settings. Restack also has
// the page reorder its frames; with no callback set that step is skipped.
void TSetupForCountryStatusFrame::Reread(bool Restack)
{
  ReadCountryStatusPriorities(FMainIni);
  ShowStatus();
  if (Restack && OnRestack) {
    OnRestack();
  }
}

void TSetupForCountryStatusFrame::ChooseColor()
{
  const TAlarmStatus& status = CountryStatusStyles()->AlarmStatuses[Ident];
  const QColor color = QColorDialog::getColor(ColorToQColor(status.Color), this);
  // A cancelled colour dialog returns an invalid colour; nothing is written then.
  if (!color.isValid()) {
    return;
  }
  FMainIni.WriteColor(ColorSection, Name() + QStringLiteral("StatusColor"), QColorToColor(color));
  Reread(false);
}

void TSetupForCountryStatusFrame::ChooseFont()
{
  const TAlarmStatus& status = CountryStatusStyles()->AlarmStatuses[Ident];
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FontToQFont(status.Font), this);
  if (!ok) {
    return;
  }
  // A QFont carries no colour, so the present text colour of the status is passed along and kept.
  FMainIni.WriteFont(ColorSection, Name() + QStringLiteral("StatusFont"), FontFromQFont(font, status.Font.Color));
  Reread(true);
}

void TSetupForCountryStatusFrame::TestSound()
{
  // Static, so the frames share one player and it outlives this call, as playback in the
  // background needs.
  static TAlarmSoundPlayerQt player;
  // The device is read at each test, so a changed device setting counts from the next click.
  if (!player.SetDeviceID(FMainIni.ReadInteger(QLatin1String(SpotMachine), QStringLiteral("DeviceID"), 0))) {
    MSG(QStringLiteral("Can not set DeviceID!"), QStringLiteral("TestPlayer error!"), mbOK | mbIconError);
  }
  player.PlayAsync(FSoundFile->text());
}

// ---------------------------------------------------------------- the page

TSetupColorPage::TSetupColorPage(TQZIniFile& MainIni, QWidget* Parent) : QWidget(Parent), FMainIni(MainIni)
{
  // The frames show the tables as the settings file holds them now.
  ReadCountryStatusPriorities(MainIni);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);

  auto* priorityBox = new QGroupBox(QStringLiteral("Priority 3: - Priority 7:"));
  priorityBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* priorityLayout = new QVBoxLayout(priorityBox);
  priorityLayout->addWidget(new QLabel(QStringLiteral("Priority 1: Error Country/Band/Mode")));
  priorityLayout->addWidget(new QLabel(QStringLiteral("Priority 2: New Country")));
  FPriorityList = new QListWidget;
  FPriorityList->setObjectName(QStringLiteral("PriorityListBox"));
  // Rows can be dragged only within this list. The move is reported by its model as rowsMoved,
  // which PriorityMoved() handles.
  FPriorityList->setDragDropMode(QAbstractItemView::InternalMove);
  FPriorityList->addItems(
      StatusPriorityGroups(MainIni.ReadString(ColorSection, QStringLiteral("Priority"), DefaultStatusPriorityText())));
  // Room for five rows, priorities 3 to 7, plus 8 pixels: rows of 20 give 108. The items must be
  // added first, since an empty list has no row height to offer.
  FPriorityList->setFixedHeight(FPriorityList->sizeHintForRow(0) * 5 + 8);
  priorityLayout->addWidget(FPriorityList);
  priorityLayout->addWidget(new QLabel(QStringLiteral("Priority 8: Country not need")));
  top->addWidget(priorityBox);

  auto* options = new QVBoxLayout;
  FDXCCMode = new QCheckBox(QStringLiteral("Use DXCC Mode"));
  FDXCCMode->setObjectName(QStringLiteral("DXCCModeCheckBox"));
  // Both switches get their stored state before ConnectImmediateHandlers() can run, so loading
  // them starts no recalculation.
  FDXCCMode->setChecked(MainIni.ReadBool(ColorSection, QStringLiteral("DXCCMode"), false));
  FP150C = new QCheckBox(QStringLiteral("Use P-150-C countries"));
  FP150C->setObjectName(QStringLiteral("P150CCheckBox"));
  FP150C->setChecked(MainIni.ReadBool(ColorSection, QStringLiteral("P150C"), false));
  options->addWidget(FDXCCMode);
  options->addWidget(FP150C);
  AddStatisticButtons(options);
  AddSelectedCallsBox(options);
  top->addLayout(options);
  // Possible only here, after the list has been created and the height of the priority list is
  // fixed: 108 there allows at most 148.
  FSelectedCalls->setMaximumHeight(FPriorityList->height() + 40);

  auto* framesHost = new QWidget;
  framesHost->setObjectName(QStringLiteral("CountryStatusPanel"));
  FFramesLayout = new QVBoxLayout(framesHost);
  FFramesLayout->setContentsMargins(0, 8, 0, 5);
  for (int i = 0; i < cCountryStatusCount; ++i) {
    auto* frame = new TSetupForCountryStatusFrame(TAlarmStatusIdent(i), MainIni, framesHost);
    frame->OnRestack = [this] { StackFrames(); };
    // The index is the status ident, which StackFrames() relies on to find the frame of a status.
    FFrames[size_t(i)] = frame;
  }
  StackFrames();
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ColorScrollBox"));
  scroll->setWidgetResizable(true);
  scroll->setWidget(framesHost);
  // The stretch factor gives spare height to the scrolling frames and not to the boxes above.
  outer->addWidget(scroll, 1);
}

// The logs and the date period each of the two statistics covers; a change
// recalculates that statistic. Greyed while no log is open.
void TSetupColorPage::AddStatisticButtons(QVBoxLayout* Layout)
{
  const std::pair<const char*, QString> statistics[] = {{"Contry statistic", CountryStatisticName},
                                                        {"Dupe QSO", DupeQSOStatisticName}};
  // Read once while the page is built; opening or closing a log later does not change the boxes.
  const bool logOpen = ModuleOfMainForm() != nullptr && !ModuleOfMainForm()->LogName().isEmpty();
  for (const auto& [caption, name] : statistics) {
    auto* box = new QGroupBox(QString::fromUtf8(caption));
    box->setObjectName(name + QStringLiteral("GroupBox"));
    box->setEnabled(logOpen);
    auto* row = new QHBoxLayout(box);
    auto* logs = new QPushButton(QStringLiteral("Select logs for"));
    logs->setObjectName(name + QStringLiteral("LogsButton"));
    auto* period = new QPushButton(QStringLiteral("Select Date period for"));
    period->setObjectName(name + QStringLiteral("DatePeriodButton"));
    // The name is copied into the handler because the local array is gone by the time a button is
    // clicked.
    connect(logs, &QPushButton::clicked, this, [this, name = name] { SelectStatisticLogs(name); });
    connect(period, &QPushButton::clicked, this, [this, name = name] { SelectStatisticPeriod(name); });
    row->addWidget(logs);
    row->addWidget(period);
    Layout->addWidget(box);
  }
}

// Shows the logs of the open connection with the stored choice ticked. OK stores the new choice
// and recalculates this one statistic, even if the choice is the same; Cancel changes nothing.
void TSetupColorPage::SelectStatisticLogs(const QString& Name)
{
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr) {
    return;
  }
  const QString section = Name + QStringLiteral("Logs");
  QStringList checked;
  ReadLogsList(section, checked);
  TSelectLogsForm dialog(LogTableNames(module->LogConnection), checked, this);
  if (dialog.exec() == QDialog::Accepted) {
    WriteLogsList(section, dialog.CheckedLogs());
    RecalculateProgramStatistics(*module, {Name});
  }
}

void TSetupColorPage::SelectStatisticPeriod(const QString& Name)
{
  TLogDataModule* module = ModuleOfMainForm();
  // Any name other than the country statistic selects the dupe statistic.
  TStatistic* statistic = Name == CountryStatisticName ? CountryStatistic() : DupeQSOStatistic();
  if (module == nullptr || statistic == nullptr) {
    return;
  }
  // A reference, so the dialog changes the period of the live statistic itself.
  TDatePeriod& period = statistic->DatePeriod;
  const auto bounds = [&period] {
    return std::tuple(period.UseFrom(), period.FromDate(), period.UseTo(), period.ToDate());
  };
  // The limits are copied before the dialog opens and compared afterwards, so closing it with the
  // same period costs no recalculation.
  const auto before = bounds();
  if (period.SelectDatePeriod(FMainIni, Name + QStringLiteral("DatePeriod")) && bounds() != before) {
    RecalculateProgramStatistics(*module, {Name});
  }
}

void TSetupColorPage::AddSelectedCallsBox(QVBoxLayout* Layout)
{
  auto* box = new QGroupBox(QStringLiteral("Selected calls"));
  auto* layout = new QVBoxLayout(box);
  FSelectedCalls = new QListWidget;
  FSelectedCalls->setObjectName(QStringLiteral("SelectedCallsListBox"));
  FSelectedCalls->setSortingEnabled(true);
  FSelectedCalls->addItems(SelectedCallsList());
  FSelectedCalls->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* add = new QAction(QStringLiteral("Add call"), FSelectedCalls);
  auto* remove = new QAction(QStringLiteral("Delete call"), FSelectedCalls);
  auto* clear = new QAction(QStringLiteral("Clear calls"), FSelectedCalls);
  FSelectedCalls->addActions({add, remove, clear});
  connect(add, &QAction::triggered, this, [this] {
    // With no current item EditSelectedCall() adds a new call instead of changing one.
    FSelectedCalls->setCurrentItem(nullptr);
    EditSelectedCall();
  });
  connect(remove, &QAction::triggered, this, [this] {
    // Deleting an item also takes it out of the list, and with no current item the delete does
    // nothing.
    delete FSelectedCalls->currentItem();
    SaveSelectedCalls();
  });
  connect(clear, &QAction::triggered, this, [this] {
    FSelectedCalls->clear();
    SaveSelectedCalls();
  });
  connect(FSelectedCalls, &QListWidget::itemDoubleClicked, this, [this] { EditSelectedCall(); });
  layout->addWidget(FSelectedCalls);
  Layout->addWidget(box);
}

// Adds a call, or edits the current one (an empty text deletes it).
void TSetupColorPage::EditSelectedCall()
{
  QListWidgetItem* item = FSelectedCalls->currentItem();
  bool ok = false;
  // Spaces around the text are dropped and letters become capitals: " r1* " is stored as "R1*".
  const QString text = QInputDialog::getText(this, QStringLiteral("Like XX1AA;R1*;W1??"), QStringLiteral("Call"),
                                             QLineEdit::Normal, item ? item->text() : QString(), &ok)
                           .trimmed()
                           .toUpper();
  // Checked before the text is used: a cancelled dialog returns an empty text, which would
  // otherwise delete the edited call.
  if (!ok) {
    return;
  }
  if (item == nullptr) {
    if (!text.isEmpty()) {
      FSelectedCalls->addItem(text);
    }
  } else if (text.isEmpty()) {
    delete item;
  } else {
    item->setText(text);
  }
  SaveSelectedCalls();
}

// Writes the whole list as it now stands, in its sorted order, so it has to be called after each
// change of the items.
void TSetupColorPage::SaveSelectedCalls()
{
  QStringList calls;
  for (int i = 0; i < FSelectedCalls->count(); ++i) {
    calls << FSelectedCalls->item(i)->text();
  }
  SaveSelectedCallsList(calls);
}

// Connects the priority list and the two switches. The constructor does not call it, so until the
// owner does, changes to these three controls have no effect; the status frames connect
// themselves.
void TSetupColorPage::ConnectImmediateHandlers()
{
  connect(FPriorityList->model(), &QAbstractItemModel::rowsMoved, this, &TSetupColorPage::PriorityMoved);
  connect(FDXCCMode, &QCheckBox::toggled, this, [this] { SwitchChanged(FDXCCMode, QStringLiteral("DXCCMode")); });
  connect(FP150C, &QCheckBox::toggled, this, [this] { SwitchChanged(FP150C, QStringLiteral("P150C")); });
}

// The program-wide flag follows at once, and both statistics are counted
// again under it, which recolours every spot; the spot windows are built
// anew, since their country columns and groups follow the flag.
void TSetupColorPage::SwitchChanged(QCheckBox* Box, const QString& Key)
{
  // The new value is stored first, because the two calls below read it back from the settings; the
  // recalculation then works with the new flags.
  FMainIni.WriteBool(ColorSection, Key, Box->isChecked());
  ReadCountryStatusPriorities(FMainIni);
  ReadStatisticFlags(FMainIni);
  // With no log open there is nothing to count again, but the flag is still changed.
  if (TLogDataModule* module = ModuleOfMainForm(); module != nullptr && !module->LogName().isEmpty()) {
    RecalculateProgramStatistics(*module, {CountryStatisticName, DupeQSOStatisticName});
  }
  if (TMainForm* form = RunningMainForm()) {
    form->ReopenWindows({QStringLiteral("ClusterMenu"), QStringLiteral("BandmapMenu"), QStringLiteral("Bandmap2Menu"),
                         QStringLiteral("HorizontalBandmapMenu"), QStringLiteral("HorizontalBandmap2Menu")});
  }
}

QStringList TSetupColorPage::PriorityGroups() const
{
  QStringList groups;
  for (int i = 0; i < FPriorityList->count(); ++i) {
    groups << FPriorityList->item(i)->text();
  }
  return groups;
}

void TSetupColorPage::PriorityMoved()
{
  // rowsMoved arrives after the move, so the list already has its new order. The groups are joined
  // with a number sign: A, B and C are stored as A#B#C.
  FMainIni.WriteString(ColorSection, QStringLiteral("Priority"), PriorityGroups().join(u'#'));
  ReadCountryStatusPriorities(FMainIni);
  StackFrames();
}

// The frames top-down in the priority order of the published tables.
void TSetupColorPage::StackFrames()
{
  for (TSetupForCountryStatusFrame* frame : FFrames) {
    // Takes the frame out of the layout without deleting or hiding it, so the loop below can
    // append the same frames in their new order.
    FFramesLayout->removeWidget(frame);
  }
  for (TAlarmStatusIdent ident : CountryStatusStyles()->StatusPriority) {
    FFramesLayout->addWidget(FFrames[ident]);
  }
}
