#include "spots/gui/TableEditGrid.h"

#include "Utils/MessageBox.h"
#include "tables/VolgaTable.h"
#include "tables/VolgaTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// "Insert line" and "Delete line" sit centred, this far apart.
constexpr int ButtonGap = 5;

}  // namespace

TTableEditGrid::TTableEditGrid(TVolgaTable& Table, QWidget* Parent) : QWidget(Parent), FTable(Table)
{
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("DBGrid"));
  FModel = new TVolgaTableModel(&FTable, FGrid);
  FGrid->setModel(FModel);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
  FInsert = new QPushButton(QStringLiteral("Insert line"), this);
  FInsert->setObjectName(QStringLiteral("InsertButton"));
  FDelete = new QPushButton(QStringLiteral("Delete line"), this);
  FDelete->setObjectName(QStringLiteral("DeleteButton"));
  connect(FInsert, &QPushButton::clicked, this, &TTableEditGrid::InsertLine);
  connect(FDelete, &QPushButton::clicked, this, &TTableEditGrid::DeleteLine);
  auto* deleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), FGrid);
  deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(deleteKey, &QShortcut::activated, this, &TTableEditGrid::DeleteLine);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(ButtonGap);
  buttons->addStretch();
  buttons->addWidget(FInsert);
  buttons->addWidget(FDelete);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGrid, 1);
  layout->addLayout(buttons);
}

void TTableEditGrid::InsertLine()
{
  // From no current cell: the new row's first cell.
  PostPendingEdit();
  FTable.Append();
  FTable.Post();
  ShowCurrentRecord();
  // A grid that edits on every move has opened the editor already.
  if (!FGrid->editTriggers().testFlag(QAbstractItemView::CurrentChanged)) {
    FGrid->edit(FGrid->currentIndex());
  }
}

void TTableEditGrid::DeleteLine()
{
  if (!TakeCurrentRow()) {
    return;
  }
  if (MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete"), mbOKCancel | mbIconQuestion) == idOK) {
    FTable.Delete();
  }
}

// The cell stays in its column: Tab after a cell's edit goes on to the
// next column, wherever the sort put the row.
void TTableEditGrid::ShowCurrentRecord()
{
  if (FTable.RecNo() > 0) {
    const QModelIndex current = FGrid->currentIndex();
    FGrid->setCurrentIndex(FModel->index(FTable.RecNo() - 1, current.isValid() ? current.column() : 0));
  }
}

// Leaving the cell commits its editor.
void TTableEditGrid::PostPendingEdit()
{
  FGrid->setCurrentIndex(QModelIndex());
  FTable.CheckBrowseMode();
}

bool TTableEditGrid::TakeCurrentRow()
{
  const QModelIndex current = FGrid->currentIndex();
  if (!current.isValid() || FTable.IsEmpty()) {
    return false;
  }
  FTable.CheckBrowseMode();
  FTable.SetRecNo(current.row() + 1);
  return true;
}
