/*
 * Lists the distinct calls of the open log with a worked or confirmed mark per band. BuildTable is
 * the centre: showing the window or accepting a choice in the context menu runs it, and it reads
 * the settings, computes FTable and hands over to FillGrid. Grid rows match FTable rows one to
 * one, which CallClick relies on to turn a clicked row back into a call. The hints are stored in
 * the cells while filling and read back on hover.
 */
#include "contest/gui/UniqueCallsForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "contest/gui/StatisticColors.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"

#include <QDate>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ChoiceSection = QStringLiteral("UniqueCallsBandModeSetup");
const QString PeriodSection = QStringLiteral("UniqueCallsForm");
// A band cell keeps its "Wkd: …" / "Cfm: …" hint here.
constexpr int HintRole = Qt::UserRole + 1;

}  // namespace

TUniqueCallsForm::TUniqueCallsForm(TLogStatisticPeer& Peer, QWidget* Owner) : QWidget(Owner, Qt::Window), FPeer(Peer)
{
  setObjectName(QStringLiteral("UniqueCallsForm"));
  FCallsGrid = new QTableWidget(this);
  FCallsGrid->setObjectName(QStringLiteral("CallsGrid"));
  FCallsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FCallsGrid->verticalHeader()->hide();
  FCallsGrid->verticalHeader()->setDefaultSectionSize(18);
  // Without mouse tracking, cellEntered would fire only while a mouse button is held, and the
  // hints would not follow the pointer.
  FCallsGrid->setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FCallsGrid);
  resize(520, 460);

  auto* menu = new QMenu(this);
  menu->addAction(QStringLiteral("Select band and mode"), this, [this] {
    if (SelectStatisticBandsModes(this, ChoiceSection, LogModes())) {
      BuildTable();
    }
  });
  menu->addAction(QStringLiteral("Select time period"), this, [this] {
    if (SelectWindowPeriod(FDatePeriod, PeriodSection)) {
      BuildTable();
    }
  });
  QAction* stayOnTop = menu->addAction(QStringLiteral("Stay on top"));
  stayOnTop->setCheckable(true);
  connect(stayOnTop, &QAction::triggered, this, [this, stayOnTop] { ToggleStayOnTop(this, stayOnTop); });
  FCallsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
  // viewport and not from the grid, whose header would shift the menu.
  connect(FCallsGrid, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& Point) { menu->popup(FCallsGrid->viewport()->mapToGlobal(Point)); });
  connect(FCallsGrid, &QTableWidget::cellClicked, this, [this](int Row, int Column) {
    if (Column == 0) {
      CallClick(Row);
    }
  });
  connect(FCallsGrid, &QTableWidget::cellEntered, this, [this](int Row, int Column) { ShowCellHint(Row, Column); });
  setWindowTitle(UniqueCallsCaption(0, {}, FDatePeriod));
}

// The worked and confirmed counts of a band cell at its top-left corner,
// open until the mouse leaves the grid; no hint elsewhere.
void TUniqueCallsForm::ShowCellHint(int Row, int Column)
{
  // Cells without a mark have no item at all, and call cells carry no hint; both end in hiding the
  // window.
  const QTableWidgetItem* item = FCallsGrid->item(Row, Column);
  const QString hint = item != nullptr ? item->data(HintRole).toString() : QString();
  if (hint.isEmpty()) {
    HideHintWindow();
    return;
  }
  const QPoint corner = FCallsGrid->viewport()->mapToGlobal(FCallsGrid->visualItemRect(item).topLeft());
  ShowHintAt(FCallsGrid, corner, hint, 1, -1);
}

void TUniqueCallsForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  // Rebuilding on every show picks up changes made to the log or the stored choices while the
  // window was hidden.
  BuildTable();
}

void TUniqueCallsForm::BuildTable()
{
  ReadWindowPeriod(FDatePeriod, PeriodSection);
  const TLogCountsChoice choice = StatisticChoice(FPeer, ChoiceSection, LogModes(), FDatePeriod);
  // The table is emptied before the log is opened, so with no log or a failed query FillGrid still
  // runs and shows no calls and a count of 0, instead of leaving the previous result on screen.
  FTable = TCrosstab();
  if (TSqlConnection* log = OpenLogOf(FPeer)) {
    try {
      FTable = UniqueCallsTable(*log, choice);
    } catch (const TSqlError& e) {
      MSG(e.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    }
  }
  FillGrid(choice.Modes);
}

void TUniqueCallsForm::FillGrid(const QStringList& Modes)
{
  // Unmarked cells are skipped below, so the old items must be removed here or they would show
  // through.
  FCallsGrid->clear();
  FCallsGrid->setColumnCount(1 + FTable.Columns.size());
  FCallsGrid->setRowCount(FTable.Keys.size());
  FCallsGrid->setHorizontalHeaderLabels(QStringList{QStringLiteral("Call")} + FTable.Columns);
  for (int row = 0; row < FTable.Keys.size(); ++row) {
    FCallsGrid->setItem(row, 0, new QTableWidgetItem(FTable.Keys[row].first()));
    for (int column = 0; column < FTable.Columns.size(); ++column) {
      const QString& cell = FTable.Cells[row][column];
      const QString mark = UniqueCallMark(cell);
      if (mark.isEmpty()) {
        continue;
      }
      auto* item = new QTableWidgetItem(mark);
      item->setTextAlignment(Qt::AlignCenter);
      item->setBackground(StatisticColor(mark == QLatin1String("C") ? cwCfm : cwWkd));
      item->setData(HintRole, UniqueCallHint(cell));
      FCallsGrid->setItem(row, column + 1, item);
    }
  }
  // The call column three times as wide as a band column, and no column
  // narrower than its text; extra room is shared out the same way.
  FCallsGrid->resizeColumnsToContents();
  // The call column counts as three units. With a viewport of 520 and 10 bands, 520 / 13 gives 40:
  // 120 for the calls and 40 per band, 520 in all. Adding 2 before dividing by 3 rounds up, so a
  // call column needing 100 gives 34 and then 102, not 99. The widest of the three candidates
  // wins, so the table may exceed the viewport and scroll.
  const int unit = std::max({FCallsGrid->viewport()->width() / (3 + int(FTable.Columns.size())),
                             (FCallsGrid->columnWidth(0) + 2) / 3,
                             FCallsGrid->fontMetrics().horizontalAdvance(QStringLiteral("2190M"))});
  FCallsGrid->setColumnWidth(0, unit * 3);
  for (int column = 1; column < FCallsGrid->columnCount(); ++column) {
    FCallsGrid->setColumnWidth(column, std::max(unit, FCallsGrid->columnWidth(column)));
  }
  setWindowTitle(UniqueCallsCaption(int(FTable.Keys.size()), Modes, FDatePeriod));
}

void TUniqueCallsForm::CallClick(int Row)
{
  // The row indexes FTable directly, which holds as long as the grid is not sorted on its own. The
  // check also covers callers other than the grid, since this method is public.
  if (Row < 0 || Row >= FTable.Keys.size()) {
    return;
  }
  const double today = DateToSerial(QDate::currentDate());
  emit CallQSOsAsked(FTable.Keys[Row].first(), FindDateFilterOf(FDatePeriod, today));
}
