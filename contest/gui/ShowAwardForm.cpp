#include "contest/gui/ShowAwardForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "contest/gui/CreateAwardForm.h"
#include "contest/gui/LogStatisticWindow.h"
#include "contest/gui/StatisticColors.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString FormSection = QStringLiteral("ShowAwardForm");
const QString BandModesSection = QStringLiteral("BandModes");
const QString PeriodSection = QStringLiteral("AwardTimePeriod");

struct TNamedBox {
  const char* Name;
  const char* Caption;
};

const TNamedBox MethodBoxes[] = {
    {"PaperQSLCheckBox", "Paper"},     {"LoTWQSLCheckBox", "LoTW"},     {"eQSLQSLCheckBox", "eQSL"},
    {"ClublogQSLCheckBox", "Clublog"}, {"HamlogQSLCheckBox", "Hamlog"}, {"QSOVerifiedCheckBox", "Verified/Request"},
    {"User11QSLCheckBox", "User11"},   {"User12QSLCheckBox", "User12"}, {"User13QSLCheckBox", "User13"},
    {"User14QSLCheckBox", "User14"},   {"User15QSLCheckBox", "User15"}, {"User16QSLCheckBox", "User16"},
    {"User17QSLCheckBox", "User17"},   {"User18QSLCheckBox", "User18"}, {"User19QSLCheckBox", "User19"},
    {"User20QSLCheckBox", "User20"},
};
constexpr int SentMethods = 6;

// The five filters, which exclude each other.
const TNamedBox FilterBoxes[] = {
    {"ShowOnlyWkdQSOCheckBox", "Only wkd/cfm QSO"},
    {"ShowOnlyCfmQSOCheckBox", "Only cfm QSO"},
    {"ShowOnlyNOTWkdQSOCheckBox", "Only NOT wkd QSO"},
    {"ShowOnlyNOTCfmQSOCheckBox", "Only NOT cfm QSO"},
    {"ShowOnlyNOTCfmQSOAtAllCheckBox", "Only NOT cfm QSO (At all)"},
};
enum { fbWkdCfm, fbCfm, fbNotWkd, fbNotCfm, fbNotCfmAtAll };

const QStringList PropagationModes = {"AUR", "AUE", "BS", "ECH", "EME", "ES",  "FAI", "F2", "INTERNET",
                                      "ION", "IRL", "MS", "RPT", "RS",  "SAT", "TEP", "TR"};
const QStringList Continents = {"EU", "AS", "AF", "NA", "SA", "OC"};

QStringList Properties()
{
  QStringList properties;
  for (const TNamedBox& box : FilterBoxes) {
    properties << QLatin1String(box.Name) + QStringLiteral(".Checked");
  }
  for (const TNamedBox& box : MethodBoxes) {
    properties << QLatin1String(box.Name) + QStringLiteral(".Checked");
  }
  return properties << QStringLiteral("UseDXCCModeCheckBox.Checked") << QStringLiteral("WkdCfmMethodCheckBox.Checked");
}

QStringList CheckedItems(const QListWidget* List)
{
  QStringList items;
  for (int i = 0; i < List->count(); ++i) {
    if (List->item(i)->checkState() == Qt::Checked) {
      items << List->item(i)->text();
    }
  }
  return items;
}

QStringList AllItems(const QListWidget* List)
{
  QStringList items;
  for (int i = 0; i < List->count(); ++i) {
    items << List->item(i)->text();
  }
  return items;
}

void FillCheckList(QListWidget* List, const QStringList& Items, const QStringList& Checked)
{
  const QSignalBlocker blocker(List);
  List->clear();
  for (const QString& text : Items) {
    auto* item = new QListWidgetItem(text, List);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Checked.contains(text) ? Qt::Checked : Qt::Unchecked);
  }
}

QStringList BandPlanBands()
{
  QStringList bands;
  FillBandADIFList(bands, true);
  return bands;
}

}  // namespace

TShowAwardForm::TShowAwardForm(const TShowAwardSources& Sources, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FSources(Sources)
{
  setObjectName(QStringLiteral("ShowAward"));
  setWindowTitle(QStringLiteral("Award"));
  FGrid = new QTableWidget(this);
  FGrid->setObjectName(QStringLiteral("AwardResultGrid"));
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
  FWkdCfmLabel = new QLabel(this);
  FWkdCfmLabel->setObjectName(QStringLiteral("WkdCfmLabel"));
  FStatus = new QLabel(this);
  FStatus->setWordWrap(true);
  FSortBox = new QGroupBox(QStringLiteral("Sort by"), this);
  FSortBox->setObjectName(QStringLiteral("SortRadioGroup"));
  new QHBoxLayout(FSortBox);
  FSortGroup = new QButtonGroup(this);

  auto* right = new QVBoxLayout;
  right->addWidget(FSortBox);
  right->addWidget(FGrid, 1);
  auto* totals = new QHBoxLayout;
  totals->addWidget(new QLabel(QStringLiteral("Total:"), this));
  totals->addWidget(FWkdCfmLabel, 1);
  right->addLayout(totals);
  right->addWidget(FStatus);

  auto* menuBar = new QMenuBar(this);
  QMenu* result = menuBar->addMenu(QStringLiteral("Result"));
  FSaveCsv = result->addAction(QStringLiteral("Save to CSV-file"), this, [this] { SaveToCSVMenuClick(); });
  FSaveExcel = result->addAction(QStringLiteral("Save to excel"), this, [this] { SaveToExcelMenuClick(); });
  result->addAction(QStringLiteral("Exit"), this, [this] { close(); });
  menuBar->addAction(QStringLiteral("Edit award"), this, [this] { EditAwardMenuClick(); });
  QMenu* select = menuBar->addMenu(QStringLiteral("Select..."));
  select->addAction(QStringLiteral("Select logs"), this, [this] { SelectLogsMenuClick(); })
      ->setEnabled(bool(FSources.SelectLogs));
  select->addAction(QStringLiteral("Select time period"), this, [this] { SelectTimePeriodMenuClick(); });

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("SelectAwardScrollBox"));
  scroll->setWidget(CreateChoicePanel());
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(scroll->widget()->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                        8);
  auto* layout = new QHBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(scroll);
  layout->addLayout(right, 1);
  resize(1000, 680);

  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, Properties());
  ReadChoices();
  // The handlers come after the restored states, so restoring runs no query.
  connect(FAwardComboBox, &QComboBox::currentTextChanged, this, [this] { AwardComboBoxChange(); });
  connect(FAwardComboBox, &QComboBox::textActivated, this, [this] { AwardComboBoxChange(); });
  for (QCheckBox* box : FMethodBoxes) {
    connect(box, &QCheckBox::toggled, this, [this] { AwardComboBoxChange(); });
  }
  for (QCheckBox* box : FFilterBoxes) {
    connect(box, &QCheckBox::toggled, this, [this, box] { AwardComboBoxChange(box); });
  }
  connect(FShowMethod, &QCheckBox::toggled, this, [this] { AwardComboBoxChange(); });
  connect(FByBands, &QRadioButton::toggled, this, [this] { AwardComboBoxChange(); });
  connect(FUseDXCCMode, &QCheckBox::toggled, this, [this] {
    FillModesList();
    AwardComboBoxChange();
  });
  for (QListWidget* list : {FBands, FModes, FPropagation, FContinents}) {
    connect(list, &QListWidget::itemChanged, this, [this] { AwardComboBoxChange(); });
  }
  connect(FGrid, &QTableWidget::cellDoubleClicked, this,
          [this](int Row, int Column) { ResultGridDoubleClick(Row, Column); });
  FillAwards();
}

TShowAwardForm::~TShowAwardForm()
{
  WriteChoices();
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, Properties());
}

QListWidget* TShowAwardForm::CreateCheckList(const QString& Name, const QStringList& Items)
{
  auto* list = new QListWidget(this);
  list->setObjectName(Name);
  FillCheckList(list, Items, {});
  list->setMinimumHeight(90);
  list->setMaximumWidth(130);
  return list;
}

QWidget* TShowAwardForm::CreateChoicePanel()
{
  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  FAwardComboBox = new QComboBox(panel);
  FAwardComboBox->setObjectName(QStringLiteral("AwardComboBox"));
  column->addWidget(new QLabel(QStringLiteral("Select award"), panel));
  column->addWidget(FAwardComboBox);

  auto* methods = new QGroupBox(QStringLiteral("QSL method"), panel);
  methods->setObjectName(QStringLiteral("QSLGroupBox"));
  auto* methodGrid = new QGridLayout(methods);
  int index = 0;
  for (const TNamedBox& named : MethodBoxes) {
    auto* box = new QCheckBox(QLatin1String(named.Caption), methods);
    box->setObjectName(QLatin1String(named.Name));
    box->setChecked(index == 0);
    methodGrid->addWidget(box, index % 8, index / 8);
    FMethodBoxes.push_back(box);
    ++index;
  }
  column->addWidget(methods);
  FShowMethod = new QCheckBox(QStringLiteral("Show Cfm/Wkd method"), panel);
  FShowMethod->setObjectName(QStringLiteral("WkdCfmMethodCheckBox"));
  column->addWidget(FShowMethod);

  auto* transform = new QGroupBox(QStringLiteral("Transform"), panel);
  transform->setObjectName(QStringLiteral("TransformGroup"));
  auto* transformRow = new QHBoxLayout(transform);
  FByBands = new QRadioButton(QStringLiteral("By Bands"), transform);
  transformRow->addWidget(FByBands);
  transformRow->addWidget(new QRadioButton(QStringLiteral("By Modes"), transform));
  FByBands->setChecked(true);
  column->addWidget(transform);
  FUseDXCCMode = new QCheckBox(QStringLiteral("DXCC mode"), panel);
  FUseDXCCMode->setObjectName(QStringLiteral("UseDXCCModeCheckBox"));
  column->addWidget(FUseDXCCMode);

  FBands = CreateCheckList(QStringLiteral("BandsCheckListBox"), {});
  FModes = CreateCheckList(QStringLiteral("ModesCheckListBox"), {});
  FPropagation = CreateCheckList(QStringLiteral("PropagationCheckListBox"), PropagationModes);
  FContinents = CreateCheckList(QStringLiteral("ContinentCheckListBox"), Continents);
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Bands"), panel), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Modes"), panel), 0, 1);
  lists->addWidget(FBands, 1, 0);
  lists->addWidget(FModes, 1, 1);
  lists->addWidget(new QLabel(QStringLiteral("Propagation"), panel), 2, 0);
  lists->addWidget(new QLabel(QStringLiteral("Continent"), panel), 2, 1);
  lists->addWidget(FPropagation, 3, 0);
  lists->addWidget(FContinents, 3, 1);
  column->addLayout(lists);

  for (const TNamedBox& named : FilterBoxes) {
    auto* box = new QCheckBox(QLatin1String(named.Caption), panel);
    box->setObjectName(QLatin1String(named.Name));
    column->addWidget(box);
    FFilterBoxes.push_back(box);
  }

  auto* operators = new QGroupBox(QStringLiteral("Operators"), panel);
  operators->setObjectName(QStringLiteral("OperatorsGroupBox"));
  auto* operatorGrid = new QGridLayout(operators);
  FOperators = new QListWidget(operators);
  FOperators->setObjectName(QStringLiteral("OperatorsListBox"));
  FOperators->setMaximumHeight(70);
  FOperatorEdit = new QLineEdit(operators);
  FOperatorEdit->setObjectName(QStringLiteral("OperatorEdit"));
  auto* add = new QPushButton(QStringLiteral("Add operator"), operators);
  auto* remove = new QPushButton(QStringLiteral("Del. operator"), operators);
  operatorGrid->addWidget(FOperators, 0, 0, 1, 2);
  operatorGrid->addWidget(FOperatorEdit, 1, 0, 1, 2);
  operatorGrid->addWidget(add, 2, 0);
  operatorGrid->addWidget(remove, 2, 1);
  column->addWidget(operators);
  column->addStretch();
  // Neither operator button recomputes: the next change of a choice does.
  connect(add, &QPushButton::clicked, this, [this] {
    const QString name = FOperatorEdit->text().trimmed().toUpper();
    if (!name.isEmpty() && FOperators->findItems(name, Qt::MatchExactly).isEmpty()) {
      FOperators->addItem(name);
    }
  });
  connect(remove, &QPushButton::clicked, this, [this] { delete FOperators->currentItem(); });
  return panel;
}

void TShowAwardForm::FillModesList()
{
  QStringList modes;
  if (FUseDXCCMode->isChecked()) {
    FillModeDXCCList(modes, true);
  } else {
    FillModeList(modes, true);
  }
  FillCheckList(FModes, modes, {});
}

void TShowAwardForm::ReadChoices()
{
  const TQZIniFile* view = ViewIniFile();
  QStringList bands, modes;
  if (view != nullptr) {
    view->ReadClearList(BandModesSection, QStringLiteral("Bands"), bands);
    view->ReadClearList(BandModesSection, QStringLiteral("Modes"), modes);
    FByBands->setChecked(view->ReadInteger(FormSection, QStringLiteral("TransformGroup.ItemIndex"), 0) == 0);
    if (!FByBands->isChecked()) {
      for (QRadioButton* button : FByBands->parentWidget()->findChildren<QRadioButton*>()) {
        button->setChecked(button != FByBands);
      }
    }
  }
  FillCheckList(FBands, BandPlanBands(), bands);
  FillModesList();
  FillCheckList(FModes, AllItems(FModes), modes);
  FSelectedLogs = FSources.Logs ? FSources.Logs() : QStringList();
  if (const TQZIniFile* main = MainIniFile()) {
    FDatePeriod.ReadDatePeriod(*main, PeriodSection);
  }
}

void TShowAwardForm::WriteChoices()
{
  TQZIniFile* view = ViewIniFile();
  if (view == nullptr) {
    return;
  }
  view->WriteList(BandModesSection, QStringLiteral("Bands"), CheckedItems(FBands));
  view->WriteList(BandModesSection, QStringLiteral("Modes"), CheckedItems(FModes));
  view->WriteInteger(FormSection, QStringLiteral("TransformGroup.ItemIndex"), ByBands() ? 0 : 1);
}

void TShowAwardForm::FillAwards()
{
  TSqlConnection awards;
  QString error;
  if (!awards.Open(FSources.AwardsBaseFile, somExisting, &error)) {
    ShowError(QStringLiteral("Can't open award database %1: %2").arg(FSources.AwardsBaseFile, error));
    return;
  }
  QStringList names;
  try {
    TSqlStatement select =
        awards.Prepare(QStringLiteral("SELECT DISTINCT AwardName FROM AwardsList ORDER BY AwardName"));
    while (select.Step()) {
      names << select.ColumnText(0);
    }
  } catch (const TSqlError& e) {
    ShowError(QStringLiteral("Award database %1 is damaged: %2").arg(FSources.AwardsBaseFile, e.Text()));
    return;
  }
  const TQZIniFile* view = ViewIniFile();
  const QString active =
      view != nullptr ? view->ReadString(FormSection, QStringLiteral("ActiveAward"), QString()) : QString();
  {
    const QSignalBlocker blocker(FAwardComboBox);
    FAwardComboBox->clear();
    FAwardComboBox->addItems(names);
    FAwardComboBox->setCurrentIndex(std::max(0, int(names.indexOf(active))));
  }
  AwardComboBoxChange();
}

TQSLChoice TShowAwardForm::ChosenMethods() const
{
  TQSLChoice choice;
  for (size_t i = 0; i < FMethodBoxes.size(); ++i) {
    const bool checked = FMethodBoxes[i]->isChecked();
    choice.Received[i] = checked;
    if (i < SentMethods) {
      choice.Sent[i] = checked;
    }
  }
  return choice;
}

bool TShowAwardForm::ByBands() const
{
  return FByBands->isChecked();
}

bool TShowAwardForm::DXCCColumns() const
{
  return !ByBands() && FUseDXCCMode->isChecked();
}

TAwardFilter TShowAwardForm::CurrentFilter() const
{
  TAwardFilter filter;
  filter.Logs = FSelectedLogs;
  const auto checkedOrAll = [](const QListWidget* List) {
    const QStringList checked = CheckedItems(List);
    return checked.isEmpty() ? AllItems(List) : checked;
  };
  filter.Bands = checkedOrAll(FBands);
  filter.Modes = checkedOrAll(FModes);
  if (FUseDXCCMode->isChecked()) {
    filter.Modes = LogModesOfGroups(filter.Modes);
  }
  filter.Operators = AllItems(FOperators);
  filter.Propagation = CheckedItems(FPropagation);
  filter.Continents = CheckedItems(FContinents);
  filter.Methods = ChosenMethods();
  filter.ShowMethod = FShowMethod->isChecked();
  filter.OnlyWkdCfm = FFilterBoxes[fbWkdCfm]->isChecked();
  filter.OnlyCfm = FFilterBoxes[fbCfm]->isChecked();
  filter.OnlyNotWkd = FFilterBoxes[fbNotWkd]->isChecked();
  filter.OnlyNotCfm = FFilterBoxes[fbNotCfm]->isChecked();
  filter.OnlyNotCfmAtAll = FFilterBoxes[fbNotCfmAtAll]->isChecked();
  filter.SortItem = std::max(0, FSortGroup->checkedId());
  filter.Period = FDatePeriod;
  return filter;
}

TAwardShowChoice TShowAwardForm::ShowChoice(const TAwardFilter& Filter, const QString& FirstField) const
{
  TAwardShowChoice choice;
  choice.Detail = Filter.ShowMethod;
  choice.Methods = Filter.Methods;
  choice.Continents = Filter.Continents;
  choice.ContinentOf = [FirstField](const QString& Value) { return CriteriaContinent(FirstField, Value); };
  choice.OnlyNotCfm = Filter.OnlyNotCfm;
  choice.OnlyNotCfmAtAll = Filter.OnlyNotCfmAtAll;
  return choice;
}

void TShowAwardForm::AwardComboBoxChange(QCheckBox* Sender)
{
  const QString award = FAwardComboBox->currentText();
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteString(FormSection, QStringLiteral("ActiveAward"), award);
  }
  if (Sender != nullptr && Sender->isChecked()) {
    for (QCheckBox* box : FFilterBoxes) {
      if (box != Sender) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
      }
    }
  }
  ClearTable();
  TSqlConnection* log = FSources.LogConnection ? FSources.LogConnection() : nullptr;
  FSaveCsv->setEnabled(false);
  FSaveExcel->setEnabled(false);
  if (log == nullptr || !log->IsOpen() || award.isEmpty()) {
    return;
  }
  setWindowTitle(QStringLiteral("Award: ") + award + FDatePeriod.GetString());
  CreateWaitForm();
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  try {
    TAttachedAwards attached(*log, FSources.AwardsBaseFile);
    FAward = ReadAwardDefinition(*log, award);
    RebuildSortItems();
    TAwardFilter filter = CurrentFilter();
    if (!HasAwardCriteriaRows(*log, award)) {
      // A free award lists what the log holds: filters on references mean nothing.
      for (QCheckBox* box :
           {FFilterBoxes[fbWkdCfm], FFilterBoxes[fbCfm], FFilterBoxes[fbNotWkd], FFilterBoxes[fbNotCfmAtAll]}) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
      }
      filter = CurrentFilter();
    }
    TCrosstab table = OpenAwardCrosstab(*log, FAward, filter, ByBands());
    if (DXCCColumns()) {
      const QStringList checked = CheckedItems(FModes);
      table = GroupModeColumns(table, checked.isEmpty() ? AllItems(FModes) : checked, GetModeDXCC, filter.ShowMethod);
    }
    FTable = ShownAwardRows(table, ShowChoice(filter, FAward.FirstField));
    FTotals = AwardTotals(FTable, filter.ShowMethod, filter.Methods);
    FWkdCfmLabel->setText(::WkdCfmLabelText(filter, int(table.Keys.size()), FTotals));
    HideWaitForm();
    ShowTable();
    FSaveCsv->setEnabled(true);
    FSaveExcel->setEnabled(true);
  } catch (const TSqlError& e) {
    HideWaitForm();
    ShowError(e.Text());
  }
}

QString TShowAwardForm::WkdCfmLabelText() const
{
  return FWkdCfmLabel->text();
}

// "First criteria", then one item per further criterion; a sort the operator
// chose is kept while the award stays the same.
void TShowAwardForm::RebuildSortItems()
{
  const int levels = FAward.ThridField.isEmpty() ? (FAward.SecondField.isEmpty() ? 1 : 2) : 3;
  const int checked = FSortGroup->checkedId();
  if (FSortGroup->buttons().size() == levels && checked >= 0) {
    return;
  }
  for (QAbstractButton* button : FSortGroup->buttons()) {
    FSortGroup->removeButton(button);
    delete button;
  }
  const QStringList captions = {"First criteria", "Second criteria", "Thrid criteria"};
  for (int i = 0; i < levels; ++i) {
    auto* button = new QRadioButton(captions[i], FSortBox);
    FSortBox->layout()->addWidget(button);
    FSortGroup->addButton(button, i);
    connect(button, &QRadioButton::clicked, this, [this] { AwardComboBoxChange(); });
  }
  FSortGroup->button(0)->setChecked(true);
  FSortBox->setVisible(levels > 1);
}

void TShowAwardForm::ClearTable()
{
  FTable = TCrosstab();
  FTotals = TAwardTotals();
  FWkdCfmLabel->clear();
  FStatus->clear();
  FGrid->clear();
  FGrid->setRowCount(0);
  FGrid->setColumnCount(0);
}

void TShowAwardForm::EditAwardMenuClick()
{
  ShowCreateAwardForm({FSources.AwardsBaseFile, FSources.ReferenceDatabase}, this);
  FillAwards();
}

void TShowAwardForm::SelectLogsMenuClick()
{
  if (FSources.SelectLogs && FSources.SelectLogs(FSelectedLogs)) {
    AwardComboBoxChange();
  }
}

void TShowAwardForm::SelectTimePeriodMenuClick()
{
  TQZIniFile* main = MainIniFile();
  if (main != nullptr && FDatePeriod.SelectDatePeriod(*main, PeriodSection)) {
    AwardComboBoxChange();
  }
}

void TShowAwardForm::SaveToCSVMenuClick()
{
  SaveResult(QStringLiteral("Save to CSV"), QStringLiteral("CSV file (*.*)"), QStringLiteral("Save to CSV: "),
             WriteAwardCsv);
}

void TShowAwardForm::SaveToExcelMenuClick()
{
  const auto rgb = [](TCfmWkdType Type) { return unsigned(StatisticColor(Type).rgb() & 0xFFFFFF); };
  const TAwardExportColors colors{rgb(cwCfm), rgb(cwSnt), rgb(cwWkd)};
  SaveResult(QStringLiteral("Save to Excel"), QStringLiteral("Excel file (*.xlsx)"), QStringLiteral("Save to Excel: "),
             [colors](const QString& File, const TAwardExport& Table, const TAwardExportProgress& Progress,
                      QString& Error) { return WriteAwardXlsx(File, Table, colors, Progress, Error); });
}

// Both exports run the award query by bands and by modes with the window's
// choices (log modes, every row), then write the side-by-side table under
// the wait window.
void TShowAwardForm::SaveResult(const QString& Title, const QString& Filter, const QString& ProgressText,
                                const TAwardWriter& Write)
{
  TSqlConnection* log = FSources.LogConnection ? FSources.LogConnection() : nullptr;
  if (log == nullptr || !log->IsOpen() || FAwardComboBox->currentText().isEmpty()) {
    return;
  }
  const QString file = QFileDialog::getSaveFileName(this, Title, DataFolder(), Filter);
  if (file.isEmpty()) {
    return;
  }
  CreateWaitForm();
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  QString error;
  try {
    const TAwardFilter filter = CurrentFilter();
    TAttachedAwards attached(*log, FSources.AwardsBaseFile);
    const TAwardDefinition award = ReadAwardDefinition(*log, FAwardComboBox->currentText());
    const TAwardExport table =
        BuildAwardExport(OpenAwardCrosstab(*log, award, filter, true), OpenAwardCrosstab(*log, award, filter, false),
                         filter.ShowMethod, filter.Methods);
    StartWaitProgress(int(table.Rows.size()));
    Write(
        file, table, [&ProgressText](int, int) { return !StepWaitProgress(ProgressText, true); }, error);
  } catch (const TSqlError& e) {
    error = e.Text();
  }
  HideWaitForm();
  if (!error.isEmpty()) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

// The criteria columns (the last visible ones), one column per band, mode or
// group, then the worked and confirmed totals rows.
void TShowAwardForm::ShowTable()
{
  if (FTable.Keys.isEmpty()) {
    ClearTable();
    MSG(QStringLiteral("Not found data for this diplom!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  const int keys = FTable.KeyColumns.size();
  const int hidden = keys - std::min(keys, AwardVisibleCriteria(FAward));
  const int rows = FTable.Keys.size();
  const TQSLChoice choice = ChosenMethods();
  FGrid->setColumnCount(keys + FTable.Columns.size());
  FGrid->setRowCount(rows + 2);
  FGrid->setHorizontalHeaderLabels(FTable.KeyColumns + FTable.Columns);
  for (int k = 0; k < keys; ++k) {
    FGrid->setColumnHidden(k, k < hidden);
  }
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < keys; ++k) {
      FGrid->setItem(row, k, new QTableWidgetItem(FTable.Keys[row][k]));
    }
    for (int column = 0; column < FTable.Columns.size(); ++column) {
      const TCfmWkd cell = GetCfmWkd(FTable.Cells[row][column], FShowMethod->isChecked(), choice);
      auto* item = new QTableWidgetItem(cell.CfmWkdValue);
      item->setTextAlignment(Qt::AlignCenter);
      item->setBackground(StatisticColor(cell.CfmWkdType));
      FGrid->setItem(row, keys + column, item);
    }
  }
  const int firstShown = std::min(hidden, keys - 1);
  FGrid->setItem(rows, firstShown, new QTableWidgetItem(QStringLiteral("Wkd")));
  FGrid->setItem(rows + 1, firstShown, new QTableWidgetItem(QStringLiteral("Cfm")));
  for (int column = 0; column < FTable.Columns.size(); ++column) {
    FGrid->setItem(rows, keys + column, new QTableWidgetItem(QString::number(FTotals.Worked[column])));
    FGrid->setItem(rows + 1, keys + column, new QTableWidgetItem(QString::number(FTotals.Confirmed[column])));
  }
  FGrid->resizeColumnsToContents();
}

QString TShowAwardForm::CellStatement(int Row, int Column) const
{
  const int keys = FTable.KeyColumns.size();
  const int rows = FTable.Keys.size();
  if (Row < 0 || Row >= rows + 2 || Column < 0 || Column >= keys + FTable.Columns.size()) {
    return QString();
  }
  const bool valueColumn = Column >= keys;
  if (Row < rows && valueColumn && FTable.Cells[Row][Column - keys].isEmpty()) {
    return QString();
  }
  const TAwardFilter filter = CurrentFilter();
  QStringList column;
  if (valueColumn) {
    const QString name = FTable.Columns[Column - keys];
    column = DXCCColumns() ? LogModesOfGroups({name}) : QStringList{name};
  }
  const QVector<QStringList> keyRows = Row < rows ? QVector<QStringList>{FTable.Keys[Row]} : FTable.Keys;
  QString statement = AwardCellStatement(FAward, keyRows, filter, ByBands(), column);
  if (Row == rows + 1) {
    statement += GetConfirmedCondition(filter.Methods);
  }
  return statement;
}

void TShowAwardForm::ResultGridDoubleClick(int Row, int Column)
{
  const QString statement = CellStatement(Row, Column);
  if (!statement.isEmpty() && FSources.ShowQSOs) {
    FSources.ShowQSOs(FSelectedLogs, statement);
  }
}

void TShowAwardForm::ShowError(const QString& Text)
{
  FStatus->setText(Text);
}

TSelectLog_AwardForm::TSelectLog_AwardForm(QWidget* Owner) : QDialog(Owner, Qt::Tool)
{
  setObjectName(QStringLiteral("SelectLog_AwardForm"));
  setWindowTitle(QStringLiteral("Select"));
  SelectListBox = new QListWidget(this);
  SelectListBox->setObjectName(QStringLiteral("SelectListBox"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SelectListBox);
  layout->addWidget(buttons);
  resize(240, 320);
}

void RegisterShowAwardForm(const std::function<TShowAwardSources()>& Sources)
{
  RegisterFormClass(QStringLiteral("TShowAwardForm"),
                    [Sources](QWidget* Owner) -> QWidget* { return new TShowAwardForm(Sources(), Owner); });
}
