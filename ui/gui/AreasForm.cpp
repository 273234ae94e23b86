#include "ui/gui/AreasForm.h"

#include "Utils/IniFile.h"
#include "logstore/StateCounty.h"
#include "refdata/CountryLookup.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString cSection = QStringLiteral("AreasForm");
const QString cCountryKey = QStringLiteral("Country");
// Columns of the state rows that say which counties belong to a row.
constexpr int cStateCountryColumn = 0;
constexpr int cStateCodeColumn = 1;

QTableWidget* NewGrid(const QString& Name, QWidget* Parent)
{
  auto* grid = new QTableWidget(Parent);
  grid->setObjectName(Name);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  return grid;
}

// Fills Grid with every column and row of DataSet, titled by column name.
void LoadGrid(QTableWidget* Grid, TSqlStatement DataSet)
{
  Grid->setRowCount(0);
  Grid->setColumnCount(0);
  if (!DataSet.IsValid()) {
    return;
  }
  QStringList titles;
  for (int column = 0; column < DataSet.ColumnCount(); ++column) {
    titles << DataSet.ColumnName(column);
  }
  Grid->setColumnCount(int(titles.size()));
  Grid->setHorizontalHeaderLabels(titles);
  while (DataSet.Step()) {
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    for (int column = 0; column < titles.size(); ++column) {
      Grid->setItem(row, column, new QTableWidgetItem(DataSet.ColumnText(column)));
    }
  }
}

QString CellText(const QTableWidget* Grid, int Row, int Column)
{
  const QTableWidgetItem* item = Grid->item(Row, Column);
  return item ? item->text() : QString();
}

}  // namespace

TAreasForm::TAreasForm(TQZIniFile* MainSettings, QWidget* Parent)
    : QDialog(Parent),
      CountryComboBox(new QComboBox(this)),
      PrimaryAreasGrid(NewGrid(QStringLiteral("PrimaryAreasGrid"), this)),
      SecondaryAreasGrid(NewGrid(QStringLiteral("SecondaryAreasGrid"), this)),
      FMainSettings(MainSettings)
{
  setObjectName(QStringLiteral("AreasForm"));
  setWindowTitle(QStringLiteral("Primary and secondary areas"));
  CountryComboBox->setObjectName(QStringLiteral("CountryComboBox"));
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(PrimaryAreasGrid);
  splitter->addWidget(SecondaryAreasGrid);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CountryComboBox);
  layout->addWidget(splitter);
  resize(640, 560);

  connect(CountryComboBox, &QComboBox::currentTextChanged, this, [this] { ShowCountryAreas(); });
  connect(PrimaryAreasGrid, &QTableWidget::currentCellChanged, this, [this] { ShowStateCounties(); });
}

void TAreasForm::ShowCountryAreas()
{
  TCountryData data;
  GetCountryDataByName(CountryComboBox->currentText(), data);
  LoadGrid(PrimaryAreasGrid, OpenStateDataSet(data.MainPref));
  if (PrimaryAreasGrid->rowCount() > 0) {
    PrimaryAreasGrid->setCurrentCell(0, 0);
  }
  ShowStateCounties();
}

void TAreasForm::ShowStateCounties()
{
  const int row = PrimaryAreasGrid->currentRow();
  if (row < 0) {
    LoadGrid(SecondaryAreasGrid, TSqlStatement());
    return;
  }
  LoadGrid(SecondaryAreasGrid, OpenCountyDataSet(CellText(PrimaryAreasGrid, row, cStateCountryColumn),
                                                 CellText(PrimaryAreasGrid, row, cStateCodeColumn)));
}

void TAreasForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  QStringList countries;
  FillCountriesWithAreas(countries);
  const QString stored = FMainSettings ? FMainSettings->ReadString(cSection, cCountryKey, QString()) : QString();
  {
    const QSignalBlocker blocker(CountryComboBox);
    CountryComboBox->clear();
    CountryComboBox->addItems(countries);
    CountryComboBox->setCurrentIndex(std::max(0, int(countries.indexOf(stored))));
  }
  ShowCountryAreas();
}

// Closing by any way (the title bar, Esc) hides the window first.
void TAreasForm::hideEvent(QHideEvent* Event)
{
  if (FMainSettings) {
    FMainSettings->WriteString(cSection, cCountryKey, CountryComboBox->currentText());
  }
  QDialog::hideEvent(Event);
}
