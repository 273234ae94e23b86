/*
 * Shows a two-column list of codes and descriptions and hands the chosen code back to the caller.
 * SelectStateCountyCode drives it: it sets the current code, opens the matching data set, has
 * LoadRows copy the rows into the grid and then runs the dialog. The current code must be set
 * before the dialog is shown, because showEvent uses it to choose the starting row.
 */
#include "ui/gui/StateCountyListForm.h"

#include "logstore/StateCounty.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

TStateCountyListForm::TStateCountyListForm(QWidget* Parent)
    : QDialog(Parent),
      StateCountyGrid(new QTableWidget(0, 2, this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
  setObjectName(QStringLiteral("StateCountyListForm"));
  setWindowTitle(QStringLiteral("State or County list"));
  StateCountyGrid->setObjectName(QStringLiteral("StateCountyGrid"));
  StateCountyGrid->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description")});
  StateCountyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  StateCountyGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  StateCountyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StateCountyGrid->verticalHeader()->hide();
  StateCountyGrid->horizontalHeader()->setStretchLastSection(true);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  OKButton->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(StateCountyGrid);
  layout->addLayout(buttons);
  resize(360, 420);

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The cells cannot be edited, so a double click is free to act as OK; SelectedCode then reads
  // the current row.
  connect(StateCountyGrid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
}

void TStateCountyListForm::LoadRows(TSqlStatement& DataSet, int CodeColumn, int DescriptionColumn)
{
  // Rows from an earlier load go first. A data set that is not valid leaves the grid empty, and a
  // valid one is read from its present position to its end.
  StateCountyGrid->setRowCount(0);
  while (DataSet.IsValid() && DataSet.Step()) {
    const int row = StateCountyGrid->rowCount();
    StateCountyGrid->insertRow(row);
    StateCountyGrid->setItem(row, 0, new QTableWidgetItem(DataSet.ColumnText(CodeColumn)));
    StateCountyGrid->setItem(row, 1, new QTableWidgetItem(DataSet.ColumnText(DescriptionColumn)));
  }
}

QString TStateCountyListForm::SelectedCode() const
{
  // With no current row currentRow() is -1, for which item() returns null, hence the empty result.
  const QTableWidgetItem* item = StateCountyGrid->item(StateCountyGrid->currentRow(), 0);
  return item ? item->text() : QString();
}

// The list starts at its first row and then moves to the current code, when
// the list holds it.
void TStateCountyListForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  if (StateCountyGrid->rowCount() == 0) {
    return;
  }
  StateCountyGrid->setCurrentCell(0, 0);
  for (int row = 0; row < StateCountyGrid->rowCount(); ++row) {
    // The comparison is exact, including case, and the first match wins. Without a match row 0
    // stays selected. The item cannot be null for rows made by LoadRows, which fills both columns.
    if (StateCountyGrid->item(row, 0)->text() == CodeValue) {
      StateCountyGrid->setCurrentCell(row, 0);
      break;
    }
  }
}

void SelectStateCountyCode(const QString& MainPref, const QString& State, QString& Code, int Kind)
{
  if (MainPref.isEmpty() || (Kind == sckCounty && State.isEmpty())) {
    return;
  }
  auto form = std::make_unique<TStateCountyListForm>();
  form->CodeValue = Code;
  form->ShowStateCounty = Kind;
  if (Kind == sckCounty) {
    form->setWindowTitle(QStringLiteral("County/RDA/etc."));
    // The grid receives copies of the texts, so the data set can end with this block, before the
    // dialog runs.
    TSqlStatement counties = OpenCountyDataSet(MainPref, State);
    form->LoadRows(counties, 2, 3);  // SecondaryAdminCode, SecondaryAdminDescription
  } else {
    form->setWindowTitle(QStringLiteral("States/Oblast/etc."));
    TSqlStatement states = OpenStateDataSet(MainPref);
    form->LoadRows(states, 1, 3);  // Code, Description
  }
  // OK on an empty list has no current row; this check then keeps Code as it was instead of
  // blanking it.
  if (form->exec() == QDialog::Accepted && form->StateCountyGrid->currentRow() >= 0) {
    Code = form->SelectedCode();
  }
}
