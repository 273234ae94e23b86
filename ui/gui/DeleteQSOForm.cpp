#include "ui/gui/DeleteQSOForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "ui/FlagImages.h"
#include "ui/LogGridCommands.h"
#include "ui/LogGridModel.h"
#include "ui/gui/GridLayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TDeleteQSOForm::TDeleteQSOForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, qint64 CurrentKey,
                               QWidget* Parent)
    : QDialog(Parent), FModule(Module), FSave(Save), FCurrentKey(CurrentKey)
{
  setObjectName(QStringLiteral("DeleteQSOForm"));
  setWindowTitle(QStringLiteral("Delete"));
  auto* layout = new QVBoxLayout(this);
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("GridLog"));
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setIconSize(QSize(FlagWidth, FlagHeight));
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 4);
  FGrid->verticalHeader()->setVisible(false);
  FModel = new TLogGridModel(FRows, &FlagImages(), FGrid);
  FGrid->setModel(FModel);
  layout->addWidget(FGrid, 1);
  // The buttons centred in the bottom panel, 3 pixels apart.
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(3);
  FDelete = new QPushButton(QStringLiteral("Delete"), this);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(FDelete);
  buttons->addWidget(FCancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(FDelete, &QPushButton::clicked, this, &TDeleteQSOForm::DeleteButtonClick);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The same column layout as the log grid.
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  if (ViewSettings) {
    RestoreGridColumns(*FGrid, *ViewSettings, QStringLiteral("GridLog"));
  }
  OpenRows();
  HideWaitForm();
  resize(800, 300);
}

void TDeleteQSOForm::OpenRows()
{
  try {
    FSelected = CountSelectedQSO(FModule) > 0;
    const TLogFilter choice = DeleteDialogFilter(FSelected, FCurrentKey);
    FRows.Open(FModule.LogConnection, FModule.LogName(),
               choice.GetTotalFilterString() + FModule.Sort.GetSortString(choice), choice);
  } catch (const TSqlError& E) {
    MSG(E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    FRows.Close();
  }
  FModel->Reload();
  const int column = FModel->ColumnOfField(FModule.Sort.SortField());
  FGrid->horizontalHeader()->setSortIndicatorShown(true);
  FGrid->horizontalHeader()->setSortIndicator(column, FModule.Sort.ASC ? Qt::AscendingOrder : Qt::DescendingOrder);
  setWindowTitle(FSelected ? QStringLiteral("Delete selected QSO (") + QString::number(FRows.RecordCount()) +
                                 QStringLiteral(" QSO)")
                           : QStringLiteral("Delete current QSO"));
}

void TDeleteQSOForm::DeleteButtonClick()
{
  if (!FSelected) {
    emit DeleteCurrentRequested();
    accept();
    return;
  }
  FRows.Close();
  FModel->Reload();
  // The save's delete reopens the log and asks its question itself.
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  try {
    FSave.DeleteSelectedQSOs();
  } catch (const TSqlError& E) {
    HideWaitForm();
    MSG(E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  HideWaitForm();
  accept();
}
