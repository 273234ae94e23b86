/*
 * Builds the spot machine's setup dialog and moves values between its controls and three stores:
 * the machine's setup file, the global settings object and fields of the machine itself. The
 * constructor creates the controls and connects their signals, and showing the window fills them
 * through LoadControls. From then on there are two write paths: some controls store a change at
 * once through the handlers of ConnectSettingControls, the rest wait for SaveButtonClick, which
 * hands the setup file to WriteSettings. FLoading keeps the first path quiet while LoadControls
 * sets values. ConnectButtonClick builds on the save and then restarts the connections.
 */
#include "spots/gui/SpotMachineForm.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "spots/FavoriteSpots.h"
#include "spots/SpotSources.h"
#include "spots/gui/ScriptTableForm.h"
#include "spots/gui/SetupWWWClusterForm.h"
#include "spots/gui/TelnetAddressForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int cMinWidth = 650;
constexpr int cMinHeight = 415;
// One step of SpotFreqDeltaEdit in Hz: an entry of 7 is stored as 700 Hz. LoadControls divides by
// the same constant, so both directions must change together.
constexpr int cDeltaUnitHz = 100;
// The web cluster follows telnet 1 to 3. The number serves as the index into SpotSources, the
// argument of Connect and the grid column of the WWW button; arrays of this form that start at 0
// use it minus one.
constexpr int cWWWSource = 4;

// Sets the object name and returns the widget with its own type, so that creation and naming fit
// in one expression. The names are more than labels: ConnectSettingControls derives setting keys
// from those of the tuning spin boxes.
template <class T>
T* Named(T* Widget, const QString& Name)
{
  Widget->setObjectName(Name);
  return Widget;
}

QCheckBox* CheckBox(const char* Name, const QString& Caption)
{
  return Named(new QCheckBox(Caption), QLatin1String(Name));
}

// The range is set before any handler is connected. A new QSpinBox holds 0, so a minimum of 1
// already changes its value here, and a connected handler would store that as if the operator had
// typed it.
QSpinBox* SpinBox(const QString& Name, int Minimum, int Maximum)
{
  auto* spin = Named(new QSpinBox, Name);
  spin->setRange(Minimum, Maximum);
  return spin;
}

QPushButton* Button(const QString& Name, const QString& Caption)
{
  return Named(new QPushButton(Caption), Name);
}

// The order of the items is part of the stored data: WriteSettings saves the current index as the
// source's spot type and LoadControls turns FGetSpotType back into an index. New entries belong at
// the end, or saved settings change their meaning.
QComboBox* ShowSpotsComboBox(const QString& Name)
{
  auto* combo = Named(new QComboBox, Name);
  combo->addItems({QStringLiteral("All spots"), QStringLiteral("Only Alarmed spots"),
                   QStringLiteral("Only Alarmed and Colored spots")});
  return combo;
}

// The window texts of the connect buttons and their connection numbers.
struct TConnectButton {
  const char* Name;
  const char* Caption;
  // Passed to TSpotMachine::Connect and also used as the column in the grid's last row, so values
  // must be distinct and start at 1; column 0 holds the "Connect" label.
  int Source;
};
constexpr TConnectButton ConnectButtons[] = {
    {"TelnetButton", "Telnet", 1},
    {"TelnettButton2", "Telnet2", 2},
    {"Telnet3Button", "Telnet3", 3},
    {"WWWButton", "WWW", cWWWSource},
};

}  // namespace

// Takes ownership of the machine, which must not be null, because CreateControls already asks it
// for its settings. The parameter is empty after the move and hides the method of the same name,
// so the body works with FMachine. The controls keep their initial values until the first show.
TSpotMachineForm::TSpotMachineForm(std::unique_ptr<TSpotMachine> Machine, QWidget* Parent)
    : QDialog(Parent), FMachine(std::move(Machine))
{
  setObjectName(QStringLiteral("SpotMachineForm"));
  setWindowTitle(QStringLiteral("Spot Machine"));
  setWindowFlag(Qt::Tool);
  setMinimumSize(cMinWidth, cMinHeight);
  CreateControls();
  // Needs the finished layout, hence after CreateControls. The larger value wins per dimension: a
  // hint of 600 x 500 gives 650 x 500.
  resize(sizeHint().expandedTo(minimumSize()));
  LoadFavoriteSpots(FFavoriteSpotsTable, FMachine->DataFolder());
}

// Closes the connections and then saves the favourites while FMachine still exists, since the
// target folder comes from it. Control values that were not saved are dropped here.
TSpotMachineForm::~TSpotMachineForm()
{
  FMachine->CloseConnect();
  SaveFavoriteSpots(FFavoriteSpotsTable, FMachine->DataFolder());
}

void TSpotMachineForm::CreateControls()
{
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(CreateSpotsSetupGroup());
  left->addWidget(CreateTuningGroup());
  auto* right = new QVBoxLayout;
  right->addWidget(CreateConnectGroup());
  right->addWidget(CreateShowSpotsGroup());
  columns->addLayout(left);
  columns->addLayout(right, 1);
  layout->addLayout(columns);
  layout->addWidget(CreateButtonBar());
  // The menu and the setting handlers come last. ConnectSettingControls dereferences widgets made
  // by the group builders, and connecting late also keeps the value changes caused by setting
  // ranges from being stored.
  CreateSkimmerMenu();
  ConnectSettingControls();
}

QWidget* TSpotMachineForm::CreateButtonBar()
{
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  LinkToViewsCheckBox = CheckBox("LinkToViewsCheckBox", QStringLiteral("Link to Views"));
  ConnectButton = Button(QStringLiteral("ConnectButton"), QStringLiteral("Connect/Reconnect"));
  SaveButton = Button(QStringLiteral("SaveButton"), QStringLiteral("Save"));
  CloselButton = Button(QStringLiteral("CloselButton"), QStringLiteral("Close"));
  layout->addWidget(LinkToViewsCheckBox);
  layout->addStretch();
  layout->addWidget(ConnectButton);
  layout->addWidget(SaveButton);
  layout->addWidget(CloselButton);
  connect(ConnectButton, &QPushButton::clicked, this, &TSpotMachineForm::ConnectButtonClick);
  connect(SaveButton, &QPushButton::clicked, this, &TSpotMachineForm::SaveButtonClick);
  // Closing saves nothing. Changes that wait for Save are lost at the next show, when LoadControls
  // refills the controls, while settings that are written at once stay changed.
  connect(CloselButton, &QPushButton::clicked, this, &QDialog::close);
  return bar;
}

QWidget* TSpotMachineForm::CreateSpotsSetupGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("Spots setup")), QStringLiteral("SpotsSetupGroupBox"));
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(new QLabel(QStringLiteral("Hide same spots if difference in frequency is less than")));
  auto* delta = new QHBoxLayout;
  SpotFreqDeltaEdit = SpinBox(QStringLiteral("SpotFreqDeltaEdit"), 0, 10000);
  delta->addWidget(SpotFreqDeltaEdit);
  delta->addWidget(new QLabel(QStringLiteral("x100 Hz")));
  delta->addStretch();
  layout->addLayout(delta);
  OneSpotPerModeCheckBox = CheckBox("OneSpotPerModeCheckBox", QStringLiteral("One spot for mode"));
  // Unlike the other check boxes of this group, this one has no handler in ConnectSettingControls;
  // its state reaches the machine only through SaveButtonClick.
  StopSpotsOnTXCheckBox = CheckBox("StopSpotsOnTXCheckBox", QStringLiteral("Stop display spots when TX"));
  HideDupeGeneralSpotsCheckBox =
      CheckBox("HideDupeGeneralSpotsCheckBox", QStringLiteral("Hide dupe Spots in General table"));
  HideDupeAlarmSpotsCheckBox = CheckBox("HideDupeAlarmSpotsCheckBox", QStringLiteral("Hide dupe Spots in Alarm table"));
  HideBeaconSpotsCheckBox = CheckBox("HideBeaconSpotsCheckBox", QStringLiteral("Hide Beacons"));
  for (QCheckBox* box : {OneSpotPerModeCheckBox, StopSpotsOnTXCheckBox, HideDupeGeneralSpotsCheckBox,
                         HideDupeAlarmSpotsCheckBox, HideBeaconSpotsCheckBox}) {
    layout->addWidget(box);
  }
  auto* buttons = new QGridLayout;
  QPushButton* clearSpots = Button(QStringLiteral("ClearSpotsButton"), QStringLiteral("Clear spots"));
  QPushButton* clearAlarms = Button(QStringLiteral("ClearAlamSpotsButton"), QStringLiteral("Clear alarms"));
  QPushButton* collector = Button(QStringLiteral("SpotterCollectorButton"), QStringLiteral("Spotter Collector"));
  QPushButton* reload = Button(QStringLiteral("ReloadSpotServerButton"), QStringLiteral("Reload SpotServer"));
  buttons->addWidget(clearSpots, 0, 0);
  buttons->addWidget(clearAlarms, 0, 1);
  buttons->addWidget(collector, 1, 0);
  buttons->addWidget(reload, 1, 1);
  layout->addLayout(buttons);
  layout->addStretch();
  connect(clearSpots, &QPushButton::clicked, this, [this] { FMachine->ClearSpots(); });
  connect(clearAlarms, &QPushButton::clicked, this, [this] { FMachine->ClearAlarmSpots(); });
  connect(collector, &QPushButton::clicked, this, [this] { FMachine->ShowSpotterCollector(); });
  connect(reload, &QPushButton::clicked, this, [this] {
    // Directly connected slots finish before emit returns, so their work is done when the
    // connection request follows. A queued connection would turn that order round.
    emit SpotServerReloadRequested();
    FMachine->RequestToConnect();
  });
  return group;
}

// Lays out one grid of seven rows: 0 telnet headers, 1 to 3 the telnet connections, 4 web cluster
// headers, 5 its controls, 6 the connect buttons. Headers and cells match only by their position
// in the lists, so a new column has to go into both at the same place.
QWidget* TSpotMachineForm::CreateConnectGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("Connect to")), QStringLiteral("ConnectToGroupBox"));
  auto* grid = new QGridLayout(group);
  const QStringList headers = {QStringLiteral("Telnet"),       QStringLiteral("Servers"),
                               QStringLiteral("Login suffix"), QStringLiteral("Auto Login"),
                               QStringLiteral("Scripts"),      QStringLiteral("Spot suffix"),
                               QStringLiteral("Local skimmer")};
  for (int column = 0; column < headers.size(); ++column) {
    grid->addWidget(new QLabel(headers[column]), 0, column);
  }
  // The connection number n is also the grid row and the number given to TelnetSettingKey and the
  // dialogs; only the array index is n - 1.
  for (int n = 1; n <= 3; ++n) {
    TTelnetRow& row = FTelnetRows[size_t(n - 1)];
    row.Use = Named(new QCheckBox(QString::number(n)), TelnetSettingKey(n, "UseCheckBox"));
    row.Servers = Button(TelnetSettingKey(n, "EditAddressButton"), QStringLiteral("Servers"));
    row.LoginSuffix = Named(new QComboBox, TelnetSettingKey(n, "LoginSuffixComboBox"));
    // The empty first item stands for no suffix. It shifts the digits, so that "2" has index 1 and
    // "9" index 8, which is why the text and not the index is saved.
    row.LoginSuffix->addItem(QString());
    for (int digit = 2; digit <= 9; ++digit) {
      row.LoginSuffix->addItem(QString::number(digit));
    }
    row.AutoLogin = Named(new QCheckBox, TelnetSettingKey(n, "AutoLoginCheckBox"));
    row.Scripts = Button(TelnetSettingKey(n, "ScriptButton"), QStringLiteral("Scritps"));
    row.SpotSuffix = Named(new QLineEdit, TelnetSettingKey(n, "SpotSuffixEdit"));
    row.SkimmerImage = Named(new QLabel(QStringLiteral("Skimmer")), TelnetSettingKey(n, "SkimmerImage"));
    const QList<QWidget*> cells = {row.Use,     row.Servers,    row.LoginSuffix, row.AutoLogin,
                                   row.Scripts, row.SpotSuffix, row.SkimmerImage};
    for (int column = 0; column < cells.size(); ++column) {
      grid->addWidget(cells[column], n, column);
    }
    // The lambdas take n by value, because they run long after the loop variable is gone.
    connect(row.Servers, &QPushButton::clicked, this,
            [this, n] { TTelnetAddressForm::ShowTelnetAddressForm(n, QString(), this); });
    // The script dialog receives a plain pointer to the machine; ownership stays with this form.
    connect(row.Scripts, &QPushButton::clicked, this,
            [this, n] { TScriptTableForm::ShowScriptTableForm(n, QString(), &Machine(), this); });
  }
  const QStringList wwwHeaders = {QStringLiteral("WWW cluster"), QStringLiteral("Load once"),
                                  QStringLiteral("Reload, min"), QStringLiteral("Setup"), QStringLiteral("Spot from")};
  for (int column = 0; column < wwwHeaders.size(); ++column) {
    grid->addWidget(new QLabel(wwwHeaders[column]), 4, column);
  }
  WWWCluster_UseCheckBox = CheckBox("WWWCluster_UseCheckBox", QStringLiteral("Use"));
  WWWCluster_LoadOnceCheckBox = CheckBox("WWWCluster_LoadOnceCheckBox", QString());
  WWWCluster_TimeIntervalEdit = SpinBox(QStringLiteral("WWWCluster_TimeIntervalEdit"), 1, 60);
  QPushButton* wwwSetup = Button(QStringLiteral("WWWCluster_SetupButton"), QStringLiteral("Setup"));
  WWWCluster_SpotSuffixEdit = Named(new QLineEdit, QStringLiteral("WWWCluster_SpotSuffixEdit"));
  const QList<QWidget*> wwwCells = {WWWCluster_UseCheckBox, WWWCluster_LoadOnceCheckBox, WWWCluster_TimeIntervalEdit,
                                    wwwSetup, WWWCluster_SpotSuffixEdit};
  for (int column = 0; column < wwwCells.size(); ++column) {
    grid->addWidget(wwwCells[column], 5, column);
  }
  connect(wwwSetup, &QPushButton::clicked, this,
          [this] { TSetupWWWClusterForm::ShowSetupWWWClusterForm(QString(), &Machine(), this); });
  grid->addWidget(new QLabel(QStringLiteral("Connect")), 6, 0);
  for (const TConnectButton& item : ConnectButtons) {
    QPushButton* button = Button(QLatin1String(item.Name), QLatin1String(item.Caption));
    grid->addWidget(button, 6, item.Source);
    // Connects this one source without saving first, so edits still waiting for Save are not
    // written to the setup file by this click. ConnectButtonClick is the path that saves before it
    // connects.
    connect(button, &QPushButton::clicked, this, [this, source = item.Source] { FMachine->Connect(source); });
  }
  return group;
}

QWidget* TSpotMachineForm::CreateShowSpotsGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("Show spots from")), QStringLiteral("ShowSpotsGroupBox"));
  auto* grid = new QGridLayout(group);
  for (int source = 1; source <= cWWWSource; ++source) {
    const QString ident = SpotSourceIdent(source);
    FShowSpotsComboBoxes[size_t(source - 1)] = ShowSpotsComboBox(ident + QStringLiteral("_ShowSpotsComboBox"));
    // Two sources per row, each taking a label column and a combo column: source 1 lands in row 0,
    // columns 0 and 1, source 2 in row 0, columns 2 and 3, and source 4 in row 1, columns 2 and 3.
    grid->addWidget(new QLabel(ident), (source - 1) / 2, ((source - 1) % 2) * 2);
    grid->addWidget(FShowSpotsComboBoxes[size_t(source - 1)], (source - 1) / 2, ((source - 1) % 2) * 2 + 1);
  }
  return group;
}

QWidget* TSpotMachineForm::CreateTuningGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("Tuning Tolerance")), QStringLiteral("TuningToleranceGroupBox"));
  auto* grid = new QGridLayout(group);
  // The object names of these three spin boxes must keep the four-letter ending "Edit", which the
  // handler in ConnectSettingControls cuts off to form the setting key.
  CWTuneEdit = SpinBox(QStringLiteral("CWTuneEdit"), 0, 3000);
  PhoneTuneEdit = SpinBox(QStringLiteral("PhoneTuneEdit"), 0, 3000);
  DigitalTuneEdit = SpinBox(QStringLiteral("DigitalTuneEdit"), 0, 3000);
  const std::pair<const char*, QSpinBox*> rows[] = {
      {"CW", CWTuneEdit}, {"Phone", PhoneTuneEdit}, {"Digi", DigitalTuneEdit}};
  int row = 0;
  for (const auto& [caption, spin] : rows) {
    grid->addWidget(new QLabel(QLatin1String(caption)), row, 0);
    grid->addWidget(spin, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hz")), row, 2);
    ++row;
  }
  return group;
}

// Builds the menu once and reuses it for later popups. Its actions read SkimmerCall and
// SkimmerFreq from the machine when triggered, so they deliver what PopupSkimmerMenu stored last.
void TSpotMachineForm::CreateSkimmerMenu()
{
  SkimmerPopupMenu = Named(new QMenu(this), QStringLiteral("SkimmerPopupMenu"));
  CopyTextMenu = SkimmerPopupMenu->addAction(QString());
  CopyTextMenu->setObjectName(QStringLiteral("CopyTextMenu"));
  SkimmerPopupMenu->addSeparator();
  QAction* call = SkimmerPopupMenu->addAction(QStringLiteral("Call"));
  QAction* name = SkimmerPopupMenu->addAction(QStringLiteral("Name"));
  QAction* qth = SkimmerPopupMenu->addAction(QStringLiteral("QTH"));
  call->setObjectName(QStringLiteral("Call"));
  name->setObjectName(QStringLiteral("Name"));
  qth->setObjectName(QStringLiteral("QTHMenu"));
  connect(call, &QAction::triggered, this,
          [this] { emit SkimmerSpotChosen(FMachine->SkimmerCall, FMachine->SkimmerFreq); });
  for (const auto& [item, field] : {std::pair{name, "Name"}, std::pair{qth, "QTH"}}) {
    // The init capture copies the field name, as a structured binding cannot be captured directly
    // in C++17. The QLatin1String only points at a string literal, which lives as long as the
    // program.
    connect(item, &QAction::triggered, this,
            [this, field = QLatin1String(field)] { emit SkimmerTextChosen(field, FMachine->SkimmerCall); });
  }
}

// The controls that write their setting at once.
void TSpotMachineForm::ConnectSettingControls()
{
  // The handlers below keep this reference, so the settings object has to outlive the controls'
  // signals.
  TGlobalThreadSaveVariable& settings = FMachine->Settings();
  // With QSpinBox's default keyboard tracking the signal comes while typing: entering 25 stores
  // 200 Hz and then 2500 Hz. The maximum of 10000 gives 1,000,000 Hz, well within quint32.
  connect(SpotFreqDeltaEdit, &QSpinBox::valueChanged, this, [this, &settings](int Value) {
    if (!FLoading) {
      settings.SetFreqSpotDelta(quint32(Value * cDeltaUnitHz));
    }
  });
  // Pairs a check box with the setter for its setting, so one handler body serves them all. A
  // further flag that is to be stored at once needs an entry here and a line in LoadControls.
  const std::pair<QCheckBox*, void (TGlobalThreadSaveVariable::*)(bool)> flags[] = {
      {OneSpotPerModeCheckBox, &TGlobalThreadSaveVariable::SetOneSpotForMode},
      {HideDupeGeneralSpotsCheckBox, &TGlobalThreadSaveVariable::SetHideDupeGeneralSpots},
      {HideDupeAlarmSpotsCheckBox, &TGlobalThreadSaveVariable::SetHideDupeAlarmSpots},
      {HideBeaconSpotsCheckBox, &TGlobalThreadSaveVariable::SetHideBeaconSpots},
  };
  for (const auto& [box, setter] : flags) {
    connect(box, &QCheckBox::toggled, this, [this, &settings, setter = setter](bool Checked) {
      if (!FLoading) {
        (settings.*setter)(Checked);
      }
    });
  }
  // Pointers to data members of the machine, applied with .* in the handler, let the three
  // tolerances share one handler.
  const std::pair<QSpinBox*, quint64 TSpotMachine::*> tolerances[] = {
      {CWTuneEdit, &TSpotMachine::CWTuneValue},
      {PhoneTuneEdit, &TSpotMachine::PhoneTuneValue},
      {DigitalTuneEdit, &TSpotMachine::DigitalTuneValue},
  };
  for (const auto& [spin, value] : tolerances) {
    connect(spin, &QSpinBox::valueChanged, this, [this, spin = spin, value = value](int Hz) {
      if (!FLoading) {
        (*FMachine).*value = quint64(Hz);
        // The machine's value is already updated at this point; without a main ini file the change
        // simply isn't written. The key comes from the object name: "CWTuneEdit" loses four
        // characters and becomes "CWTuneValue".
        if (TQZIniFile* main = MainIniFile()) {
          main->WriteInteger(QStringLiteral("SpotMachine"), spin->objectName().chopped(4) + QStringLiteral("Value"),
                             Hz);
        }
      }
    });
  }
  connect(WWWCluster_TimeIntervalEdit, &QSpinBox::valueChanged, this, [this](int Minutes) {
    if (!FLoading) {
      // Opens the setup file anew for this single value and saves it immediately, so other unsaved
      // edits in the window are not written along with it.
      const std::unique_ptr<TQZIniFile> file = FMachine->CreateMachineSetupFile();
      file->WriteInteger(SpotMachineSection, QStringLiteral("WWWCluster_TimeInterval"), Minutes);
      file->SaveAnyWay();
    }
  });
}

void TSpotMachineForm::showEvent(QShowEvent* Event)
{
  // Runs at every show, before the base class handles the event, so the window reflects the
  // current settings and not edits abandoned earlier.
  LoadControls();
  QDialog::showEvent(Event);
}

void TSpotMachineForm::LoadControls()
{
  // Setting a control to a new value emits the same signal as an edit. Without the flag, loading
  // would write back: a stored 250 Hz is 2.5 steps, is shown as 3, and would be saved as 300 Hz.
  // An early return added below must clear the flag too, or the immediate settings stop being
  // stored.
  FLoading = true;
  const std::unique_ptr<TQZIniFile> file = FMachine->CreateMachineSetupFile();
  RestoreFormPosition(this, *file, nullptr);
  const TGlobalThreadSaveVariable& settings = FMachine->Settings();
  SpotFreqDeltaEdit->setValue(int(std::lround(double(settings.FreqSpotDelta()) / cDeltaUnitHz)));
  for (int n = 1; n <= 3; ++n) {
    TTelnetRow& row = FTelnetRows[size_t(n - 1)];
    row.Use->setChecked(file->ReadBool(SpotMachineSection, TelnetSettingKey(n, "Use"), false));
    // findText gives -1 for a text that is not in the list, and max turns that into index 0, the
    // empty item. A stored "5" selects index 4; a stored "12" shows as empty, and the next save
    // then writes the empty text.
    row.LoginSuffix->setCurrentIndex(
        std::max(0, row.LoginSuffix->findText(
                        file->ReadString(SpotMachineSection, TelnetSettingKey(n, "LoginSuffix"), QString()))));
    // Automatic login is on when the key is absent, in contrast to the other flags read here,
    // which default to off.
    row.AutoLogin->setChecked(file->ReadBool(SpotMachineSection, TelnetSettingKey(n, "AutoLogin"), true));
    // Read only: WriteSettings leaves this key alone.
    row.SkimmerImage->setVisible(file->ReadBool(SpotMachineSection, TelnetSettingKey(n, "IsSkimmer"), false));
    // The spot suffix comes from the source's settings in memory and not from the file, although
    // saving writes it to the file. SpotSources is indexed by the connection number itself,
    // without the minus one of FTelnetRows.
    row.SpotSuffix->setText(SpotSources[size_t(n)].Settings()->FSpotSuffix);
  }
  WWWCluster_UseCheckBox->setChecked(file->ReadBool(SpotMachineSection, QStringLiteral("WWWCluster_Use"), false));
  WWWCluster_LoadOnceCheckBox->setChecked(
      file->ReadBool(SpotMachineSection, QStringLiteral("WWWCluster_LoadOnce"), false));
  WWWCluster_TimeIntervalEdit->setValue(
      file->ReadInteger(SpotMachineSection, QStringLiteral("WWWCluster_TimeInterval"), 1));
  WWWCluster_SpotSuffixEdit->setText(SpotSources[cWWWSource].Settings()->FSpotSuffix);
  for (int source = 1; source <= cWWWSource; ++source) {
    // Relies on the numeric values of FGetSpotType following the item order of ShowSpotsComboBox.
    FShowSpotsComboBoxes[size_t(source - 1)]->setCurrentIndex(
        int(SpotSources[size_t(source)].Settings()->FGetSpotType));
  }
  OneSpotPerModeCheckBox->setChecked(settings.OneSpotForMode());
  HideDupeGeneralSpotsCheckBox->setChecked(settings.HideDupeGeneralSpots());
  HideDupeAlarmSpotsCheckBox->setChecked(settings.HideDupeAlarmSpots());
  HideBeaconSpotsCheckBox->setChecked(settings.HideBeaconSpots());
  StopSpotsOnTXCheckBox->setChecked(FMachine->StopSpotsOnTX());
  LinkToViewsCheckBox->setChecked(FMachine->LinkToViews());
  CWTuneEdit->setValue(int(FMachine->CWTuneValue));
  PhoneTuneEdit->setValue(int(FMachine->PhoneTuneValue));
  DigitalTuneEdit->setValue(int(FMachine->DigitalTuneValue));
  FLoading = false;
}

// Only fills File; the caller has to save it. The hide flags, the frequency delta, the tuning
// tolerances and the two settings that SaveButtonClick passes to the machine are not written here.
// The keys must match those LoadControls reads.
void TSpotMachineForm::WriteSettings(TQZIniFile& File)
{
  for (int n = 1; n <= 3; ++n) {
    const TTelnetRow& row = FTelnetRows[size_t(n - 1)];
    File.WriteBool(SpotMachineSection, TelnetSettingKey(n, "Use"), row.Use->isChecked());
    File.WriteString(SpotMachineSection, TelnetSettingKey(n, "LoginSuffix"), row.LoginSuffix->currentText());
    File.WriteBool(SpotMachineSection, TelnetSettingKey(n, "AutoLogin"), row.AutoLogin->isChecked());
    File.WriteString(SpotMachineSection, TelnetSettingKey(n, "SpotSuffix"), row.SpotSuffix->text());
  }
  File.WriteBool(SpotMachineSection, QStringLiteral("WWWCluster_Use"), WWWCluster_UseCheckBox->isChecked());
  File.WriteBool(SpotMachineSection, QStringLiteral("WWWCluster_LoadOnce"), WWWCluster_LoadOnceCheckBox->isChecked());
  File.WriteInteger(SpotMachineSection, QStringLiteral("WWWCluster_TimeInterval"),
                    WWWCluster_TimeIntervalEdit->value());
  File.WriteString(SpotMachineSection, QStringLiteral("WWWCluster_SpotSuffix"), WWWCluster_SpotSuffixEdit->text());
  for (int source = 1; source <= cWWWSource; ++source) {
    File.WriteInteger(SpotMachineSection, SpotSourceIdent(source) + QStringLiteral("_GetSpotType"),
                      FShowSpotsComboBoxes[size_t(source - 1)]->currentIndex());
  }
}

// Stores the window position and the waiting controls. InitSpotsData comes after SaveAnyWay, so
// that whatever it takes from the setup file is already the new state.
void TSpotMachineForm::SaveButtonClick()
{
  FMachine->SetLinkToViews(LinkToViewsCheckBox->isChecked());
  const std::unique_ptr<TQZIniFile> file = FMachine->CreateMachineSetupFile();
  SaveFormPosition(this, *file);
  WriteSettings(*file);
  FMachine->SetStopSpotsOnTX(StopSpotsOnTXCheckBox->isChecked());
  file->SaveAnyWay();
  FMachine->InitSpotsData();
}

// Saves first so that the new connections start from the settings on screen. Showing spots on the
// windows is switched off around the restart and must be switched on again on every path out. The
// old connections are closed before new ones are requested.
void TSpotMachineForm::ConnectButtonClick()
{
  SaveButtonClick();
  FMachine->SetShowSpotOnWindows(false);
  FMachine->CloseConnect();
  FMachine->RequestToConnect();
  FMachine->SetShowSpotOnWindows(true);
  // Hides the window without deleting it, as this class does not set WA_DeleteOnClose; the machine
  // and its connections live on.
  close();
}

// popup returns at once, unlike exec, so the call and frequency are kept in the machine for the
// actions that fire later. They have to be stored before the menu appears, and a second popup
// replaces them.
void TSpotMachineForm::PopupSkimmerMenu(const QString& Call, quint64 FreqHz, const QPoint& At)
{
  FMachine->SkimmerCall = Call;
  FMachine->SkimmerFreq = FreqHz;
  CopyTextMenu->setText(Call);
  SkimmerPopupMenu->popup(At);
}
