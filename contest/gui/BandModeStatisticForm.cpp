/*
 * Shows the counts of the open log in a grid, one row per band and one column per mode or DXCC
 * mode group, with a total column and a footer row. ShowStatistic drives everything: it reads the
 * period and the saved band and mode choice, runs the query into FStatistic, and has FillGrid draw
 * that result. The check states of the popup menu are the settings the other methods read, so the
 * menu has to exist before any of them runs. Those states are loaded in the constructor and
 * written back in the destructor.
 */
#include "contest/gui/BandModeStatisticForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString WindowSection = QStringLiteral("BandModeStatisticForm");
const QColor FooterColor(173, 216, 230);
const QColor BandColor(192, 220, 192);  // money green
// Each name is both the object name of a menu item and, with ".Checked" added, its settings key. A
// name listed here without a matching AddCheckItem call would make MenuAction return null in the
// constructor and destructor loops.
const QStringList CheckItems = {"UseDXCCModesMenu", "AutoFitColWidthsMenu", "WkdCfmMenu", "WkdMenu", "CfmMenu"};

// An invalid colour, the default, leaves the background to the grid's own palette.
QTableWidgetItem* CenteredItem(const QString& Text, const QColor& Color = QColor())
{
  auto* item = new QTableWidgetItem(Text);
  item->setTextAlignment(Qt::AlignCenter);
  if (Color.isValid()) {
    item->setBackground(Color);
  }
  return item;
}

}  // namespace

TBandModeStatisticForm::TBandModeStatisticForm(TLogStatisticPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FPeer(Peer)
{
  setObjectName(QStringLiteral("BandModeStatisticForm"));
  FGrid = new QTableWidget(this);
  FGrid->setObjectName(QStringLiteral("BandModeStatisticGrid"));
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->hide();
  FGrid->verticalHeader()->setDefaultSectionSize(20);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGrid);
  // The window is still hidden, so Qt delivers the resize event only when it is first shown. By
  // then FMenu exists, which FitColumns needs.
  resize(560, 420);

  FMenu = new QMenu(this);
  FMenu->addAction(QStringLiteral("Recalculate statistic"), this, [this] { ShowStatistic(); });
  // The dialog offers DXCC groups or log modes to suit the current check state, and ChoiceSection
  // saves each kind under its own section.
  FMenu->addAction(QStringLiteral("Select band and mode"), this, [this] {
    QStringList modes;
    if (MenuAction(QStringLiteral("UseDXCCModesMenu"))->isChecked()) {
      FillModeDXCCList(modes, true);
    } else {
      modes = LogModes();
    }
    if (SelectStatisticBandsModes(this, ChoiceSection(), modes)) {
      ShowStatistic();
    }
  });
  FMenu->addAction(QStringLiteral("Select time period"), this, [this] {
    if (SelectWindowPeriod(FDatePeriod, WindowSection)) {
      ShowStatistic();
    }
  });
  FMenu->addSeparator();
  connect(AddCheckItem(QStringLiteral("UseDXCCModesMenu"), QStringLiteral("Use DXCC modes")), &QAction::triggered, this,
          [this] { ShowStatistic(); });
  FMenu->addSeparator();
  // The group is exclusive, so checking one of the three formats unchecks the other two.
  auto* formats = new QActionGroup(this);
  for (const auto& [name, caption] :
       {std::pair{"WkdCfmMenu", "Wkd/Cfm"}, std::pair{"WkdMenu", "Only Wkd"}, std::pair{"CfmMenu", "Only Cfm"}}) {
    QAction* item = AddCheckItem(QLatin1String(name), QLatin1String(caption));
    formats->addAction(item);
    connect(item, &QAction::triggered, this, [this] { ShowStatistic(); });
  }
  FMenu->addSeparator();
  connect(AddCheckItem(QStringLiteral("AutoFitColWidthsMenu"), QStringLiteral("Auto fit column widths")),
          &QAction::triggered, this, [this] { FitColumns(); });
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Point) { FMenu->popup(FGrid->viewport()->mapToGlobal(Point)); });

  // Without a stored value, or without a view file, only WkdCfmMenu starts checked. setChecked
  // does not emit triggered, so restoring the states runs no query.
  const TQZIniFile* view = ViewIniFile();
  for (const QString& name : CheckItems) {
    const bool checked = name == QLatin1String("WkdCfmMenu");
    MenuAction(name)->setChecked(
        view != nullptr ? view->ReadBool(WindowSection, name + QStringLiteral(".Checked"), checked) : checked);
  }
  setWindowTitle(QStringLiteral("Band/Mode Statistic"));
}

// The menu is a child widget and is deleted only after this body, so its check states can still be
// read here.
TBandModeStatisticForm::~TBandModeStatisticForm()
{
  if (TQZIniFile* view = ViewIniFile()) {
    for (const QString& name : CheckItems) {
      view->WriteBool(WindowSection, name + QStringLiteral(".Checked"), MenuAction(name)->isChecked());
    }
  }
}

QAction* TBandModeStatisticForm::AddCheckItem(const QString& Name, const QString& Caption)
{
  QAction* item = FMenu->addAction(Caption);
  item->setObjectName(Name);
  item->setCheckable(true);
  return item;
}

QAction* TBandModeStatisticForm::MenuAction(const QString& Name) const
{
  return FMenu->findChild<QAction*>(Name);
}

QString TBandModeStatisticForm::ChoiceSection() const
{
  return MenuAction(QStringLiteral("UseDXCCModesMenu"))->isChecked()
             ? QStringLiteral("BandModeStatisticSetup_DXCCModes")
             : QStringLiteral("BandModeStatisticSetup");
}

TStatisticCellFormat TBandModeStatisticForm::CellFormat() const
{
  if (MenuAction(QStringLiteral("WkdMenu"))->isChecked()) {
    return sfWkd;
  }
  return MenuAction(QStringLiteral("CfmMenu"))->isChecked() ? sfCfm : sfWkdCfm;
}

void TBandModeStatisticForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  ShowStatistic();
}

void TBandModeStatisticForm::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  FitColumns();
}

void TBandModeStatisticForm::ShowStatistic()
{
  ReadWindowPeriod(FDatePeriod, WindowSection);
  const bool dxcc = MenuAction(QStringLiteral("UseDXCCModesMenu"))->isChecked();
  QStringList groups;
  if (dxcc) {
    FillModeDXCCList(groups, true);
  }
  // In DXCC mode the choice comes back with group names in Modes. They are kept in groups as the
  // column headings, and Modes is then replaced by the log modes those groups stand for.
  TLogCountsChoice choice = StatisticChoice(FPeer, ChoiceSection(), dxcc ? groups : LogModes(), FDatePeriod);
  if (dxcc) {
    groups = choice.Modes;
    choice.Modes = LogModesOfGroups(groups);
  }
  FStatistic = TBandModeStatistic();
  FStatistic.Columns = dxcc ? groups : choice.Modes;
  if (TSqlConnection* log = OpenLogOf(FPeer)) {
    try {
      FStatistic = BandModeStatistic(*log, choice, groups);
    } catch (const TSqlError& e) {
      MSG(e.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    }
  }
  FillGrid();
  setWindowTitle(QStringLiteral("Band/Mode Statistic") + FDatePeriod.GetString());
}

// Two columns are added for the band name and the total, and one row for the footer. With 5 bands
// and 3 modes the grid has 6 rows and 5 columns, the totals being in column 4 and the footer in
// row 5.
void TBandModeStatisticForm::FillGrid()
{
  const TStatisticCellFormat format = CellFormat();
  const int columns = FStatistic.Columns.size();
  FGrid->clear();
  FGrid->setColumnCount(columns + 2);
  FGrid->setRowCount(FStatistic.Rows.size() + 1);
  FGrid->setHorizontalHeaderLabels(QStringList{QStringLiteral("Band")} + FStatistic.Columns +
                                   QStringList{QStringLiteral("Total")});
  for (int row = 0; row < FStatistic.Rows.size(); ++row) {
    const TBandModeRow& band = FStatistic.Rows[row];
    FGrid->setItem(row, 0, CenteredItem(band.Band, BandColor));
    for (int column = 0; column < columns; ++column) {
      // A band and mode without counts gets no item, so the cell stays blank.
      if (band.Cells[column]) {
        FGrid->setItem(row, column + 1, CenteredItem(FormatCounts(*band.Cells[column], format)));
      }
    }
    FGrid->setItem(row, columns + 1, CenteredItem(FormatCounts(band.Total, format)));
  }
  const int footer = FStatistic.Rows.size();
  FGrid->setItem(footer, 0, CenteredItem(QString(), FooterColor));
  for (int column = 0; column < columns; ++column) {
    FGrid->setItem(footer, column + 1,
                   CenteredItem(FormatCounts(FStatistic.ColumnTotals[column], format), FooterColor));
  }
  FGrid->setItem(footer, columns + 1, CenteredItem(FormatCounts(FStatistic.Total, format), FooterColor));
  FitColumns();
}

void TBandModeStatisticForm::FitColumns()
{
  const bool fit = MenuAction(QStringLiteral("AutoFitColWidthsMenu"))->isChecked();
  // Stretch makes Qt size the columns itself; the fixed width below takes effect only in
  // Interactive mode.
  FGrid->horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
  if (!fit) {
    for (int column = 0; column < FGrid->columnCount(); ++column) {
      FGrid->setColumnWidth(column, 100);
    }
  }
}

// The factory keeps a reference to Peer, so Peer must outlive the registration and every window
// made from it.
void RegisterBandModeStatisticForm(TLogStatisticPeer& Peer)
{
  RegisterFormClass(QStringLiteral("TBandModeStatisticForm"),
                    [&Peer](QWidget* Owner) -> QWidget* { return new TBandModeStatisticForm(Peer, Owner); });
}
