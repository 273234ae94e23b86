/*
 * Lets the user pick one identifier from a list read from a file under the program folder. The
 * constructor fills a one-column table and selects its first row, ChooseCurrent copies the current
 * row's text and accepts, and SelectContestID wraps the modal run for callers.
 */
#include "contest/gui/ContestIDForm.h"

#include "Utils/MessageBox.h"
#include "contest/ContestIDs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TContestIDForm::TContestIDForm(const QString& ProgramFolder, QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("ContestIDForm"));
  setWindowTitle(QStringLiteral("ContestID"));
  auto* layout = new QVBoxLayout(this);
  FGrid = new QTableWidget(0, 1, this);
  FGrid->setHorizontalHeaderLabels({QStringLiteral("ContestID")});
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->verticalHeader()->hide();
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(FGrid);
  QStringList ids;
  if (!ReadContestIDs(ContestIDsFileName(ProgramFolder), ids)) {
    MSG(QStringLiteral("File ContestID.dat not found!"), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  FGrid->setRowCount(int(ids.size()));
  for (int row = 0; row < ids.size(); ++row) {
    FGrid->setItem(row, 0, new QTableWidgetItem(ids[row]));
  }
  if (!ids.isEmpty()) {
    FGrid->setCurrentCell(0, 0);
  }
  connect(FGrid, &QTableWidget::cellDoubleClicked, this, &TContestIDForm::ChooseCurrent);
  resize(260, 420);
}

void TContestIDForm::ChooseCurrent()
{
  const QTableWidgetItem* item = FGrid->currentItem();
  // An empty table has no current item, so Enter still accepts the dialog, with an empty
  // identifier.
  FContestID = item != nullptr ? item->text() : QString();
  accept();
}

void TContestIDForm::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    ChooseCurrent();
    return;
  }
  // Esc closes with Cancel.
  QDialog::keyPressEvent(Event);
}

// ContestID is written only when the dialog is accepted; after a cancel the caller's value is left
// as it was.
bool SelectContestID(const QString& ProgramFolder, QWidget* Parent, QString& ContestID)
{
  TContestIDForm form(ProgramFolder, Parent);
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  ContestID = form.ContestID();
  return true;
}
