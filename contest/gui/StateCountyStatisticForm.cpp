/*
 * Shows for a chosen country, state and county how the state and county stand in the log on the
 * active band, as two coloured labels. Choices flow downward: a new country reloads the states, a
 * new state reloads the counties, and a new county recomputes the labels. The two grids are filled
 * directly from the area data sets, while the label query runs through FRunner and delivers its
 * result later. ShowStatistic drives the same chain from the call being entered.
 */
#include "contest/gui/StateCountyStatisticForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/gui/FormRegistry.h"
#include "contest/gui/WkdCfmFrame.h"
#include "logstore/StateCounty.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Set by the constructor and cleared by QPointer when the window is deleted on closing, so
// StateCountyStatisticForm returns null after that.
QPointer<TStateCountyStatisticForm> OpenForm;

QTableWidget* NewAreaGrid(QWidget* Parent)
{
  auto* grid = new QTableWidget(0, 2, Parent);
  grid->setHorizontalHeaderLabels({QObject::tr("Code"), QObject::tr("Description")});
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  return grid;
}

// Fills Grid from the code and description columns of Rows.
void LoadAreaGrid(QTableWidget* Grid, TSqlStatement Rows, const QString& CodeColumn, const QString& TextColumn)
{
  // The old rows go first, so a statement that is not valid leaves an empty grid rather than the
  // previous area's rows.
  Grid->setRowCount(0);
  if (!Rows.IsValid()) {
    return;
  }
  int code = -1;
  int text = -1;
  for (int column = 0; column < Rows.ColumnCount(); ++column) {
    code = Rows.ColumnName(column) == CodeColumn ? column : code;
    text = Rows.ColumnName(column) == TextColumn ? column : text;
  }
  while (Rows.Step()) {
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    Grid->setItem(row, 0, new QTableWidgetItem(Rows.ColumnText(code)));
    Grid->setItem(row, 1, new QTableWidgetItem(Rows.ColumnText(text)));
  }
}

QGroupBox* Group(const QString& Caption, QWidget* Child, QWidget* Parent)
{
  auto* group = new QGroupBox(Caption, Parent);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(Child);
  return group;
}

// Selects the first row whose code equals Code; without a match the current row stays. A move in
// the state grid emits currentCellChanged, so the counties are reloaded before this returns.
void MoveToCode(QTableWidget* Grid, const QString& Code)
{
  for (int row = 0; row < Grid->rowCount(); ++row) {
    if (Grid->item(row, 0)->text() == Code) {
      Grid->setCurrentCell(row, 0);
      return;
    }
  }
}

}  // namespace

TStateCountyStatisticForm* StateCountyStatisticForm()
{
  return OpenForm.data();
}

TStateCountyStatisticForm::TStateCountyStatisticForm(TWkdCfmPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window | Qt::WindowStaysOnTopHint),
      FPeer(Peer),
      FCountryListBox(new QListWidget(this)),
      FStateGrid(NewAreaGrid(this)),
      FCountyGrid(NewAreaGrid(this)),
      FStateLabel(new QLabel(tr("State:"), this)),
      FCountyLabel(new QLabel(tr("County:"), this)),
      FRunner(this)
{
  setObjectName(QStringLiteral("StateCountyStatisticForm"));
  setWindowTitle(tr("State and county statistic"));
  setAttribute(Qt::WA_DeleteOnClose);
  OpenForm = this;
  QStringList countries;
  try {
    FillCountriesWithAreas(countries);
  } catch (const TSqlError&) {
    // No reference database: an empty list.
  }
  countries.removeAll(QString());
  FCountryListBox->addItems(countries);
  auto* statistic = new QWidget(this);
  auto* labels = new QVBoxLayout(statistic);
  labels->addWidget(FStateLabel);
  labels->addWidget(FCountyLabel);
  labels->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Group(tr("Country"), FCountryListBox, this), 2);
  layout->addWidget(Group(tr("States/Oblast/etc."), FStateGrid, this), 3);
  layout->addWidget(Group(tr("County"), FCountyGrid, this), 3);
  layout->addWidget(Group(tr("Statistic"), statistic, this), 2);
  connect(FCountryListBox, &QListWidget::currentRowChanged, this, [this] { CountryChanged(); });
  connect(FStateGrid, &QTableWidget::currentCellChanged, this, [this] { StateChanged(); });
  connect(FCountyGrid, &QTableWidget::currentCellChanged, this, [this] { RecalcStatistic(); });
  resize(900, 300);
}

// Looks the selected country up by name and returns its main prefix, the key for the state and
// county queries; empty while no country is selected.
QString TStateCountyStatisticForm::MainPref() const
{
  const QListWidgetItem* item = FCountryListBox->currentItem();
  if (item == nullptr) {
    return QString();
  }
  TCountryData data;
  GetCountryDataByName(item->text(), data);
  return data.MainPref;
}

QString TStateCountyStatisticForm::Code(QTableWidget* Grid) const
{
  const QTableWidgetItem* item = Grid->currentRow() >= 0 ? Grid->item(Grid->currentRow(), 0) : nullptr;
  return item != nullptr ? item->text() : QString();
}

void TStateCountyStatisticForm::CountryChanged()
{
  try {
    LoadAreaGrid(FStateGrid, OpenStateDataSet(MainPref()), QStringLiteral("Code"), QStringLiteral("Description"));
  } catch (const TSqlError&) {
    // Opening the data set can throw before LoadAreaGrid has cleared anything, so the previous
    // country's states are removed here.
    FStateGrid->setRowCount(0);
  }
  if (FStateGrid->rowCount() > 0) {
    FStateGrid->setCurrentCell(0, 0);
  }
  // setCurrentCell signals only when the current cell changes, and an empty grid skips it. The
  // direct call makes the counties and labels follow in those cases too, at the price of sometimes
  // running StateChanged twice.
  StateChanged();
}

void TStateCountyStatisticForm::StateChanged()
{
  try {
    LoadAreaGrid(FCountyGrid, OpenCountyDataSet(MainPref(), Code(FStateGrid)), QStringLiteral("SecondaryAdminCode"),
                 QStringLiteral("SecondaryAdminDescription"));
  } catch (const TSqlError&) {
    FCountyGrid->setRowCount(0);
  }
  if (FCountyGrid->rowCount() > 0) {
    FCountyGrid->setCurrentCell(0, 0);
  }
  // A state without counties selects no county row, yet its own label must still be recomputed,
  // hence the direct call.
  RecalcStatistic();
}

void TStateCountyStatisticForm::ShowLabels(const TAreaLabel& State, const TAreaLabel& County)
{
  for (const auto& [label, area] : {std::pair{FStateLabel, State}, std::pair{FCountyLabel, County}}) {
    label->setText(area.Text);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2")
                             .arg(area.Color.name(), area.Bold ? QStringLiteral("bold") : QStringLiteral("normal")));
  }
}

void TStateCountyStatisticForm::RecalcStatistic()
{
  // Everything the query needs from the widgets, the peer and the radio is read here, before Run.
  // The query lambda works on the window's query thread, so it captures copies and touches no
  // widget.
  const QString stateTitle = tr("State");
  const QString countyTitle = tr("County");
  const QString pref = MainPref();
  const QStringList stateKeys = {pref, Code(FStateGrid)};
  const QStringList countyKeys = {pref, Code(FStateGrid), Code(FCountyGrid)};
  FCountyLabel->setVisible(FCountyGrid->rowCount() > 0);
  const QString logFile = FPeer.LogFile();
  const auto plain = [this, stateTitle, countyTitle] {
    ShowLabels(PlainAreaLabel(stateTitle), PlainAreaLabel(countyTitle));
  };
  // Without a log, a country or a state there is nothing to look up. contains(QString()) also
  // finds empty strings that are not null, since Qt compares the two as equal. The running query
  // is cancelled first so that its answer does not replace the plain labels.
  if (logFile.isEmpty() || stateKeys.contains(QString())) {
    FRunner.Cancel();
    plain();
    return;
  }
  const QString logTable = FPeer.LogName();
  const QString band = ActiveCall().RadioBandADIF();
  FRunner.Run(
      logFile,
      [=](TSqlConnection& Log) {
        return std::pair{AreaStatusLabel(Log, logTable, stateTitle, stateKeys, band),
                         AreaStatusLabel(Log, logTable, countyTitle, countyKeys, band)};
      },
      [this](const std::pair<TAreaLabel, TAreaLabel>& Labels) { ShowLabels(Labels.first, Labels.second); },
      // An unreadable log leaves the plain labels.
      [plain](const QString&) { plain(); });
}

void TStateCountyStatisticForm::ShowStatistic()
{
  const TWkdCfmKeyInput entry = FPeer.EntryInput();
  if (entry.Window != acwQSOEntry) {
    return;
  }
  TCountryData data;
  GetCountryDataForCall(entry.Call, TodayDayNumber(), data);
  // The order matters: selecting another country refills the states and selecting another state
  // refills the counties, both before the call returns, so each code is searched in the refilled
  // grid. An empty entry field keeps the current row.
  const QList<QListWidgetItem*> found = FCountryListBox->findItems(data.Country, Qt::MatchExactly);
  if (!found.isEmpty()) {
    FCountryListBox->setCurrentItem(found.first());
  }
  if (!entry.Fields.value(QStringLiteral("State")).isEmpty()) {
    MoveToCode(FStateGrid, entry.Fields.value(QStringLiteral("State")));
  }
  if (!entry.Fields.value(QStringLiteral("County")).isEmpty()) {
    MoveToCode(FCountyGrid, entry.Fields.value(QStringLiteral("County")));
  }
}

void RegisterStateCountyStatisticForm(TWkdCfmPeer& Peer)
{
  // The factory keeps a reference to Peer, so Peer must outlive the registration and the windows
  // made from it.
  RegisterFormClass(QStringLiteral("TStateCountyStatisticForm"),
                    [&Peer](QWidget* Owner) -> QWidget* { return new TStateCountyStatisticForm(Peer, Owner); });
}
