#include "contest/gui/ShowAwardForm.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WaitForm.h"
#include "platform/SqliteDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList MethodCaptions = {"Paper",  "LoTW",   "eQSL",   "Clublog", "Hamlog", "Verified/Request",
                                    "User11", "User12", "User13", "User14",  "User15", "User16",
                                    "User17", "User18", "User19", "User20"};
constexpr int SentMethods = 6;

QColor ColorOf(TCfmWkdType Type)
{
  switch (Type) {
    case cwCfm:
      return QColor(144, 238, 144);
    case cwSnt:
      return QColor(255, 255, 160);
    case cwWkd:
      return QColor(255, 182, 182);
    case cwNone:
      break;
  }
  return QColor();
}

}  // namespace

TShowAwardForm::TShowAwardForm(const TShowAwardSources& Sources, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FSources(Sources)
{
  setObjectName(QStringLiteral("ShowAward"));
  setWindowTitle(QStringLiteral("Award"));
  FAwardComboBox = new QComboBox(this);
  FByBands = new QRadioButton(QStringLiteral("By bands"), this);
  auto* byModes = new QRadioButton(QStringLiteral("By modes"), this);
  FByBands->setChecked(true);
  FShowMethod = new QCheckBox(QStringLiteral("Show Cfm/Wkd method"), this);
  auto* methods = new QGroupBox(QStringLiteral("QSL method"), this);
  auto* methodGrid = new QGridLayout(methods);
  for (int i = 0; i < MethodCaptions.size(); ++i) {
    auto* box = new QCheckBox(MethodCaptions[i], methods);
    box->setChecked(i == 0);
    methodGrid->addWidget(box, i % 8, i / 8);
    FMethodBoxes.push_back(box);
    connect(box, &QCheckBox::toggled, this, [this] { AwardComboBoxChange(); });
  }
  FGrid = new QTableWidget(this);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FStatus = new QLabel(this);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Select award"), this));
  left->addWidget(FAwardComboBox);
  left->addWidget(FByBands);
  left->addWidget(byModes);
  left->addWidget(FShowMethod);
  left->addWidget(methods);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(FGrid);
  right->addWidget(FStatus);
  auto* menuBar = new QMenuBar(this);
  QMenu* result = menuBar->addMenu(QStringLiteral("Result"));
  result->addAction(QStringLiteral("Save to CSV-file"), this, [this] { SaveToCSVMenuClick(); });
  result->addAction(QStringLiteral("Save to excel"), this, [this] { SaveToExcelMenuClick(); });
  auto* layout = new QHBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addLayout(left);
  layout->addLayout(right, 1);
  resize(900, 560);

  connect(FAwardComboBox, &QComboBox::currentTextChanged, this, [this] { AwardComboBoxChange(); });
  connect(FByBands, &QRadioButton::toggled, this, [this] { AwardComboBoxChange(); });
  connect(FShowMethod, &QCheckBox::toggled, this, [this] { AwardComboBoxChange(); });
  FillAwards();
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
  const QSignalBlocker blocker(FAwardComboBox);
  FAwardComboBox->clear();
  FAwardComboBox->addItems(names);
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

void TShowAwardForm::AwardComboBoxChange()
{
  TSqlConnection* log = FSources.LogConnection ? FSources.LogConnection() : nullptr;
  if (log == nullptr || !log->IsOpen() || FAwardComboBox->currentText().isEmpty()) {
    return;
  }
  try {
    const TAwardFilter filter = CurrentFilter(*log);
    TAttachedAwards attached(*log, FSources.AwardsBaseFile);
    FTable = OpenAwardCrosstab(*log, ReadAwardDefinition(*log, FAwardComboBox->currentText()), filter,
                               FByBands->isChecked());
    FStatus->clear();
    ShowTable();
  } catch (const TSqlError& e) {
    ShowError(e.Text());
  }
}

TAwardFilter TShowAwardForm::CurrentFilter(TSqlConnection& Log) const
{
  TAwardFilter filter;
  filter.Logs = FSources.Logs();
  filter.Bands = DistinctLogValues(Log, filter.Logs, QStringLiteral("BandADIF"));
  filter.Modes = DistinctLogValues(Log, filter.Logs, QStringLiteral("Mode"));
  filter.Methods = ChosenMethods();
  filter.ShowMethod = FShowMethod->isChecked();
  return filter;
}

void TShowAwardForm::SaveToCSVMenuClick()
{
  SaveResult(QStringLiteral("Save to CSV"), QStringLiteral("CSV file (*.*)"), QStringLiteral("Save to CSV: "),
             WriteAwardCsv);
}

void TShowAwardForm::SaveToExcelMenuClick()
{
  const auto rgb = [](TCfmWkdType Type) { return unsigned(ColorOf(Type).rgb() & 0xFFFFFF); };
  const TAwardExportColors colors{rgb(cwCfm), rgb(cwSnt), rgb(cwWkd)};
  SaveResult(QStringLiteral("Save to Excel"), QStringLiteral("Excel file (*.xlsx)"), QStringLiteral("Save to Excel: "),
             [colors](const QString& File, const TAwardExport& Table, const TAwardExportProgress& Progress,
                      QString& Error) { return WriteAwardXlsx(File, Table, colors, Progress, Error); });
}

// Both exports run the award query by bands and by modes with the window's
// choices, then write the side-by-side table under the wait window.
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
    const TAwardFilter filter = CurrentFilter(*log);
    TAttachedAwards attached(*log, FSources.AwardsBaseFile);
    const TAwardDefinition award = ReadAwardDefinition(*log, FAwardComboBox->currentText());
    const TAwardExport table = BuildAwardExport(OpenAwardCrosstab(*log, award, filter, true),
                                                OpenAwardCrosstab(*log, award, filter, false),
                                                filter.ShowMethod, filter.Methods);
    StartWaitProgress(int(table.Rows.size()));
    Write(file, table, [&ProgressText](int, int) { return !StepWaitProgress(ProgressText, true); }, error);
  } catch (const TSqlError& e) {
    error = e.Text();
  }
  HideWaitForm();
  if (!error.isEmpty()) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TShowAwardForm::ShowTable()
{
  const int keys = FTable.KeyColumns.size();
  const int rows = FTable.Keys.size();
  FGrid->clear();
  FGrid->setColumnCount(keys + FTable.Columns.size());
  FGrid->setRowCount(rows + 2);
  FGrid->setHorizontalHeaderLabels(FTable.KeyColumns + FTable.Columns);
  const TQSLChoice choice = ChosenMethods();
  std::vector<int> worked(size_t(FTable.Columns.size())), confirmed(worked.size());
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < keys; ++k) {
      FGrid->setItem(row, k, new QTableWidgetItem(FTable.Keys[row][k]));
    }
    for (int column = 0; column < FTable.Columns.size(); ++column) {
      const TCfmWkd cell = GetCfmWkd(FTable.Cells[row][column], FShowMethod->isChecked(), choice);
      auto* item = new QTableWidgetItem(cell.CfmWkdValue);
      if (cell.CfmWkdType != cwNone) {
        item->setBackground(ColorOf(cell.CfmWkdType));
        ++worked[size_t(column)];
      }
      confirmed[size_t(column)] += cell.CfmWkdType == cwCfm;
      FGrid->setItem(row, keys + column, item);
    }
  }
  FGrid->setItem(rows, 0, new QTableWidgetItem(QStringLiteral("Wkd")));
  FGrid->setItem(rows + 1, 0, new QTableWidgetItem(QStringLiteral("Cfm")));
  for (size_t column = 0; column < worked.size(); ++column) {
    FGrid->setItem(rows, keys + int(column), new QTableWidgetItem(QString::number(worked[column])));
    FGrid->setItem(rows + 1, keys + int(column), new QTableWidgetItem(QString::number(confirmed[column])));
  }
  FGrid->resizeColumnsToContents();
}

void TShowAwardForm::ShowError(const QString& Text)
{
  FStatus->setText(Text);
}

void RegisterShowAwardForm(const std::function<TShowAwardSources()>& Sources)
{
  RegisterFormClass(QStringLiteral("TShowAwardForm"),
                    [Sources](QWidget* Owner) -> QWidget* { return new TShowAwardForm(Sources(), Owner); });
}
