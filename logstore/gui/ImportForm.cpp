#include "logstore/gui/ImportForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/gui/ImportExcelSetupForm.h"
#include "logstore/gui/NewImportForm.h"
#include "platform/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const TypeCaptions[] = {"ADIF",
                                    "Cabrillo",
                                    "Excel",
                                    "Text",
                                    "Synchronize LoTW",
                                    "Synchronize Clublog",
                                    "Synchronize eQSL",
                                    "Synchronize Hamlog"};
const char* const AreaCaptions[] = {"Country", "State", "County"};
const char* const KindCaptions[] = {"New", "Band", "Mode"};

QCheckBox* AddCheckBox(QGridLayout* Layout, const char* Caption, int Row, int Column, QWidget* Parent)
{
  auto* box = new QCheckBox(QString::fromLatin1(Caption), Parent);
  Layout->addWidget(box, Row, Column);
  return box;
}

// A box that switches its edit on and off.
QLineEdit* AddBoxWithEdit(QGridLayout* Layout, QCheckBox* Box, int Row, QWidget* Parent)
{
  Layout->addWidget(Box, Row, 0);
  auto* edit = new QLineEdit(Parent);
  Layout->addWidget(edit, Row, 1);
  return edit;
}

}  // namespace

TImportForm::TImportForm(TLogDataModule& Module, TImportType Type, QWidget* Parent) : QDialog(Parent), FModule(Module)
{
  setObjectName(QStringLiteral("ImportForm"));
  setWindowTitle(QStringLiteral("Import"));
  CreateControls();
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {});
  ImportTypeBox->setCurrentIndex(Type);
  ChooseImportType(Type);
  ImportTypeGroup->setEnabled(false);
}

TImportForm::~TImportForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
}

void TImportForm::CreateControls()
{
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  ImportTypeGroup = new QGroupBox(QStringLiteral("Import from:"), this);
  auto* typeLayout = new QVBoxLayout(ImportTypeGroup);
  ImportTypeBox = new QComboBox(ImportTypeGroup);
  for (const char* caption : TypeCaptions) {
    ImportTypeBox->addItem(QString::fromLatin1(caption));
  }
  typeLayout->addWidget(ImportTypeBox);
  typeLayout->addStretch();
  connect(ImportTypeBox, &QComboBox::activated, this,
          [this](int Index) { ChooseImportType(static_cast<TImportType>(Index)); });
  top->addWidget(ImportTypeGroup);
  top->addWidget(CreateInformationGroup(), 1);
  layout->addLayout(top);
  auto* fileGroup = new QGroupBox(QStringLiteral("Select file:"), this);
  auto* fileLayout = new QHBoxLayout(fileGroup);
  FileNameEdit = new QLineEdit(fileGroup);
  BrowseButton = new QPushButton(QStringLiteral("..."), fileGroup);
  fileLayout->addWidget(FileNameEdit, 1);
  fileLayout->addWidget(BrowseButton);
  connect(BrowseButton, &QPushButton::clicked, this, &TImportForm::BrowseButtonClick);
  layout->addWidget(fileGroup);
  auto* options = new QHBoxLayout();
  options->addWidget(CreateCheckNewGroup());
  options->addWidget(CreateFunctionsGroup(), 1);
  layout->addLayout(options);
  auto* buttons = new QHBoxLayout();
  ImportButton = new QPushButton(QStringLiteral("Import"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  SaveSetupButton = new QPushButton(QStringLiteral("Save import setup"), this);
  buttons->addStretch();
  buttons->addWidget(ImportButton);
  buttons->addWidget(CloseButton);
  buttons->addWidget(SaveSetupButton);
  layout->addLayout(buttons);
  connect(ImportButton, &QPushButton::clicked, this, &TImportForm::ImportButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(SaveSetupButton, &QPushButton::clicked, this, &TImportForm::SaveSetupButtonClick);
}

QWidget* TImportForm::CreateInformationGroup()
{
  auto* group = new QGroupBox(QStringLiteral("Information:"), this);
  auto* layout = new QGridLayout(group);
  ImportLabel = new QLabel(group);
  DupeLabel = new QLabel(group);
  ErrorLabel = new QLabel(group);
  TotalLabel = new QLabel(group);
  AddLabel = new QLabel(group);
  AbortButton = new QPushButton(QStringLiteral("Abort"), group);
  AbortButton->setEnabled(false);
  layout->addWidget(ImportLabel, 0, 0);
  layout->addWidget(DupeLabel, 1, 0);
  layout->addWidget(ErrorLabel, 2, 0);
  layout->addWidget(TotalLabel, 0, 1);
  layout->addWidget(AddLabel, 1, 1);
  layout->addWidget(AbortButton, 2, 1);
  connect(AbortButton, &QPushButton::clicked, this, [this] { FAbortRequested = true; });
  return group;
}

QWidget* TImportForm::CreateCheckNewGroup()
{
  auto* group = new QGroupBox(QStringLiteral("Check for new..."), this);
  auto* layout = new QGridLayout(group);
  for (int area = nakCountry; area <= nakCounty; ++area) {
    layout->addWidget(new QLabel(QString::fromLatin1(AreaCaptions[area]), group), area + 1, 0);
    for (int kind = nkNew; kind <= nkMode; ++kind) {
      if (area == nakCountry) {
        layout->addWidget(new QLabel(QString::fromLatin1(KindCaptions[kind]), group), 0, kind + 1);
      }
      auto* box = new QCheckBox(group);
      box->setObjectName(
          QStringLiteral("CheckNew%1%2").arg(QLatin1String(KindCaptions[kind]), QLatin1String(AreaCaptions[area])));
      layout->addWidget(box, area + 1, kind + 1);
      CheckNewBoxes[size_t(NewItemsBox(TNewAreaKind(area), TNewKind(kind)))] = box;
    }
  }
  layout->setRowStretch(nakCounty + 2, 1);
  return group;
}

QWidget* TImportForm::CreateFunctionsGroup()
{
  auto* group = new QGroupBox(QStringLiteral("Import functions:"), this);
  auto* layout = new QGridLayout(group);
  IgnoreDXCCCheckBox = AddCheckBox(layout, "Ignore DXCC ADIF index", 0, 0, group);
  UseTimeStampCheckBox = AddCheckBox(layout, "Use timestamp", 1, 0, group);
  auto* dates = new QHBoxLayout();
  FromLabel = new QLabel(QStringLiteral("From"), group);
  FromDateEdit = new QDateEdit(QDate::currentDate(), group);
  ToLabel = new QLabel(QStringLiteral("To"), group);
  ToDateEdit = new QDateEdit(QDate::currentDate(), group);
  for (QWidget* widget : {static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(FromDateEdit),
                          static_cast<QWidget*>(ToLabel), static_cast<QWidget*>(ToDateEdit)}) {
    dates->addWidget(widget);
  }
  layout->addLayout(dates, 1, 1);
  AddNonExistentCheckBox = AddCheckBox(layout, "Add non-existent QSO in log", 2, 0, group);
  InsertProfileCheckBox = AddCheckBox(layout, "Insert data from profile", 3, 0, group);
  SetOperatorCheckBox = new QCheckBox(QStringLiteral("Set <OPERATOR>"), group);
  OperatorEdit = AddBoxWithEdit(layout, SetOperatorCheckBox, 4, group);
  SetContestCheckBox = new QCheckBox(QStringLiteral("Set <CONTEST_ID>"), group);
  ContestEdit = AddBoxWithEdit(layout, SetContestCheckBox, 5, group);
  AddInfoCheckBox = AddCheckBox(layout, "Add info if QSO exists", 6, 1, group);
  CheckDupesCheckBox = AddCheckBox(layout, "Check dupes", 6, 0, group);
  SetStationCallsignCheckBox = new QCheckBox(QStringLiteral("Set <STATION_CALLSIGN>"), group);
  StationCallsignEdit = AddBoxWithEdit(layout, SetStationCallsignCheckBox, 7, group);
  for (QCheckBox* box : {UseTimeStampCheckBox, SetOperatorCheckBox, SetContestCheckBox, CheckDupesCheckBox,
                         SetStationCallsignCheckBox}) {
    connect(box, &QCheckBox::toggled, this, &TImportForm::UpdateEnableStates);
  }
  connect(CheckDupesCheckBox, &QCheckBox::toggled, this, [this] { ShowCounters(FShownCounters); });
  return group;
}

void TImportForm::ChooseImportType(TImportType Type)
{
  FImportType = Type;
  ShowSetup(LoadImportSetup(FModule.MainSettings(), Type, MyData.GetCallsign(), MyData.GetOperator()));
  const bool synch = IsSynchronisation(Type);
  ImportLabel->setProperty("Caption", synch ? QStringLiteral("Synch. records:") : QStringLiteral("Import records:"));
  ShowCounters(TImportCounters());
  EnableOptions(true);
}

void TImportForm::ShowSetup(const TImportSetup& Value)
{
  for (size_t i = 0; i < CheckNewBoxes.size(); ++i) {
    CheckNewBoxes[i]->setChecked(Value.CheckNew[i]);
  }
  CheckDupesCheckBox->setChecked(Value.DoubleCheck);
  SetStationCallsignCheckBox->setChecked(Value.SetStationCallsign);
  SetOperatorCheckBox->setChecked(Value.SetOperator);
  StationCallsignEdit->setText(Value.StationCallsign);
  OperatorEdit->setText(Value.Operator);
  InsertProfileCheckBox->setChecked(Value.InsertProfile);
  IgnoreDXCCCheckBox->setChecked(Value.IgnoreDXCC);
  AddInfoCheckBox->setChecked(Value.AddInfoForDupeQSO);
  // A file import always adds what it reads.
  AddNonExistentCheckBox->setChecked(!IsSynchronisation(FImportType) || Value.AddNonExistentQSO);
  SetContestCheckBox->setChecked(false);
  UseTimeStampCheckBox->setChecked(false);
}

TImportSetup TImportForm::Setup() const
{
  TImportSetup setup;
  for (size_t i = 0; i < CheckNewBoxes.size(); ++i) {
    setup.CheckNew[i] = CheckNewBoxes[i]->isChecked();
  }
  setup.DoubleCheck = CheckDupesCheckBox->isChecked();
  setup.SetStationCallsign = SetStationCallsignCheckBox->isChecked();
  setup.SetOperator = SetOperatorCheckBox->isChecked();
  setup.StationCallsign = StationCallsignEdit->text();
  setup.Operator = OperatorEdit->text();
  setup.InsertProfile = InsertProfileCheckBox->isChecked();
  setup.IgnoreDXCC = IgnoreDXCCCheckBox->isChecked();
  setup.AddInfoForDupeQSO = AddInfoCheckBox->isChecked();
  setup.AddNonExistentQSO = AddNonExistentCheckBox->isChecked();
  return setup;
}

// The options of the type (a synchronisation neither checks dupes nor sets
// a contest nor takes profile data) and the edits of their boxes.
void TImportForm::UpdateEnableStates()
{
  const bool synch = IsSynchronisation(FImportType);
  const bool free = !FRunning;
  CheckDupesCheckBox->setEnabled(free && !synch);
  SetContestCheckBox->setEnabled(free && !synch);
  InsertProfileCheckBox->setEnabled(free && !synch);
  AddNonExistentCheckBox->setEnabled(free && synch);
  ContestEdit->setEnabled(free && !synch && SetContestCheckBox->isChecked());
  OperatorEdit->setEnabled(free && SetOperatorCheckBox->isChecked());
  StationCallsignEdit->setEnabled(free && SetStationCallsignCheckBox->isChecked());
  const bool dates = free && UseTimeStampCheckBox->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(FromDateEdit),
                          static_cast<QWidget*>(ToLabel), static_cast<QWidget*>(ToDateEdit)}) {
    widget->setEnabled(dates);
  }
  AddInfoCheckBox->setEnabled(free && (synch || CheckDupesCheckBox->isChecked()));
}

void TImportForm::EnableOptions(bool Enabled)
{
  for (QWidget* widget : std::initializer_list<QWidget*>{FileNameEdit, BrowseButton, ImportButton, CloseButton,
                                                         SaveSetupButton, IgnoreDXCCCheckBox, UseTimeStampCheckBox,
                                                         SetOperatorCheckBox, SetStationCallsignCheckBox}) {
    widget->setEnabled(Enabled);
  }
  for (QCheckBox* box : CheckNewBoxes) {
    box->setEnabled(Enabled);
  }
  FileNameEdit->setReadOnly(FFileLocked);
  BrowseButton->setEnabled(Enabled && !FFileLocked);
  AbortButton->setEnabled(!Enabled);
  UpdateEnableStates();
}

void TImportForm::SetFileName(const QString& FileName, bool Locked)
{
  FileNameEdit->setText(FileName);
  FFileLocked = Locked;
  EnableOptions(!FRunning);
}

void TImportForm::BrowseButtonClick()
{
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Select file:"),
                                                    QFileInfo(FileNameEdit->text()).absolutePath());
  if (!file.isEmpty()) {
    FileNameEdit->setText(file);
  }
}

void TImportForm::ShowCounters(const TImportCounters& Counters)
{
  FShownCounters = Counters;
  ImportLabel->setText(ImportLabel->property("Caption").toString() + u' ' + QString::number(Counters.ImportRecords));
  // A file import says when it does not look for duplicates, the default.
  const QString dupeCheck = IsSynchronisation(FImportType) ? QString() : DupeCheckText(CheckDupesCheckBox->isChecked());
  DupeLabel->setText(QStringLiteral("Dupe records: ") + QString::number(Counters.DupeRecords) +
                     (dupeCheck.isEmpty() ? QString() : QStringLiteral("  ") + dupeCheck));
  ErrorLabel->setText(QStringLiteral("Error records: ") + QString::number(Counters.BadRecords));
  TotalLabel->setText(QStringLiteral("Total records: ") + QString::number(Counters.TotalRecords));
  AddLabel->setText(QStringLiteral("Add QSO: ") + QString::number(Counters.AddRecords));
}

// Asked while the import runs: "Abort" or the wait window's break.
bool TImportForm::PollAbort()
{
  const TWaitForm* wait = WaitForm();
  return FAbortRequested || (wait != nullptr && wait->BreakeRequest);
}

TImportRunOptions TImportForm::RunOptions() const
{
  TImportRunOptions options;
  options.Type = FImportType;
  options.Setup = Setup();
  if (SetContestCheckBox->isChecked()) {
    options.SetContestName = ContestEdit->text().trimmed();
  }
  if (UseTimeStampCheckBox->isChecked()) {
    options.SetDateFrom = static_cast<qint32>(DateToSerial(FromDateEdit->date()));
    options.SetDateTo = static_cast<qint32>(DateToSerial(ToDateEdit->date()));
  }
  return options;
}

// The Excel import asks for its column map first; false when cancelled.
bool TImportForm::ChooseExcelColumns(TExcelColumnMap& Map)
{
  TImportExcelSetupForm setup(FModule.MainSettings(), this);
  const bool wasVisible = isVisible();
  hide();
  const bool confirmed = setup.exec() == QDialog::Accepted;
  if (wasVisible) {
    show();
  }
  Map = ReadExcelColumnMap(setup.MapFileName());
  return confirmed;
}

TImportRunResult TImportForm::ImportFile()
{
  TExcelColumnMap excelMap;
  if (FImportType == importExcel && !ChooseExcelColumns(excelMap)) {
    return FResult;
  }
  FRunning = true;
  FAbortRequested = false;
  EnableOptions(false);
  TImportProgress progress;
  progress.Aborted = [this] { return PollAbort(); };
  progress.ShowCounters = [this](int, const TImportCounters& Counters) { ShowCounters(Counters); };
  FResult = RunImport(FModule, FileNameEdit->text(), RunOptions(), progress, excelMap);
  FRunning = false;
  ShowCounters(FResult.Counters);
  EnableOptions(true);
  ShowNewItemsReport(FResult.NewItems);
  if (FResult.FileRead && !IsSynchronisation(FImportType) && IsAppRunning(AppState)) {
    MSG(ImportResultText(FResult), QStringLiteral("Import result:"));
  }
  return FResult;
}

// After an error the window stays open: the operator reads the summary,
// mends the file or the options and imports again.
void TImportForm::ImportButtonClick()
{
  if (!ImportHadErrors(ImportFile())) {
    accept();
  }
}

void TImportForm::SaveSetupButtonClick()
{
  if (TQZIniFile* settings = FModule.MainSettings()) {
    SaveImportSetup(*settings, FImportType, Setup());
  }
}

// Closing the window while an import runs is an abort; the window closes
// when the import returns.
void TImportForm::reject()
{
  if (FRunning) {
    FAbortRequested = true;
    return;
  }
  QDialog::reject();
}

void ShowImportWindow(TLogDataModule& Module, TImportType Type, QWidget* Parent)
{
  {
    TImportForm form(Module, Type, Parent);
    form.exec();
  }
  RefreshGridForm(Module, true);
}

TImportRunResult ImportFileWithImportType(TLogDataModule& Module, const QString& FileName, TImportType Type,
                                          bool ShowWindow, QWidget* Parent)
{
  TImportRunResult result;
  {
    TImportForm form(Module, Type, Parent);
    form.SetFileName(FileName, true);
    if (ShowWindow) {
      form.exec();
    } else {
      ShowWaitForm(QStringLiteral("Synchronization..."), true);
      form.ImportFile();
      HideWaitForm();
    }
    result = form.Result();
  }
  RefreshGridForm(Module, true);
  return result;
}
