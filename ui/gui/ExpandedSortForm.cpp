#include "ui/gui/ExpandedSortForm.h"

#include "ui/ViewTemplates.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

void MoveCurrentLine(QListWidget* From, QListWidget* To)
{
  const int row = From->currentRow();
  if (row < 0) {
    return;
  }
  To->addItem(From->takeItem(row));
}

}  // namespace

TExpandedSortForm::TExpandedSortForm(TLogDataModule& Module, const QStringList& Fields, QWidget* Parent)
    : QDialog(Parent), FModule(Module)
{
  setObjectName(QStringLiteral("ExpandedSortForm"));
  setWindowTitle(QStringLiteral("Expanded sort"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);
  AvailableFieldsList = new QListWidget(this);
  AvailableFieldsList->setObjectName(QStringLiteral("AvailableFieldsList"));
  AvailableFieldsList->setSortingEnabled(true);
  AvailableFieldsList->addItems(Fields);
  AvailableFieldsList->setCurrentRow(0);
  SortOrderList = new QListWidget(this);
  SortOrderList->setObjectName(QStringLiteral("SortOrderList"));
  connect(AvailableFieldsList, &QListWidget::itemDoubleClicked, this, &TExpandedSortForm::MoveToSortOrder);
  connect(SortOrderList, &QListWidget::itemDoubleClicked, this, &TExpandedSortForm::MoveToAvailable);
  auto* toSort = new QPushButton(QStringLiteral("->"), this);
  connect(toSort, &QPushButton::clicked, this, &TExpandedSortForm::MoveToSortOrder);
  auto* toAvailable = new QPushButton(QStringLiteral("<-"), this);
  connect(toAvailable, &QPushButton::clicked, this, &TExpandedSortForm::MoveToAvailable);
  auto* sort = new QPushButton(QStringLiteral("Sort"), this);
  connect(sort, &QPushButton::clicked, this, &TExpandedSortForm::SortButtonClick);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(new QLabel(QStringLiteral("Available fields:"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Sort order:"), this), 0, 2);
  grid->addWidget(AvailableFieldsList, 1, 0, 4, 1);
  grid->addWidget(toSort, 2, 1);
  grid->addWidget(toAvailable, 3, 1);
  grid->addWidget(SortOrderList, 1, 2, 4, 1);
  grid->addWidget(sort, 5, 0);
  grid->addWidget(cancel, 5, 2);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(4, 1);
  resize(420, 360);
}

void TExpandedSortForm::MoveToSortOrder()
{
  MoveCurrentLine(AvailableFieldsList, SortOrderList);
}

void TExpandedSortForm::MoveToAvailable()
{
  MoveCurrentLine(SortOrderList, AvailableFieldsList);
}

void TExpandedSortForm::SortButtonClick()
{
  QStringList fields;
  for (int i = 0; i < SortOrderList->count(); ++i) {
    fields << SortOrderList->item(i)->text();
  }
  if (ApplyExpandedSort(FModule, fields)) {
    accept();
  }
}

TAdvSForm::TAdvSForm(TLogDataModule& Module, std::function<void()> AfterMove, QWidget* Parent)
    : QDialog(Parent), FModule(Module), FAfterMove(std::move(AfterMove))
{
  setObjectName(QStringLiteral("AdvSForm"));
  setWindowTitle(QStringLiteral("Search"));
  setWindowFlag(Qt::Tool);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);
  FieldComboBox = new QComboBox(this);
  FieldComboBox->setObjectName(QStringLiteral("FieldComboBox"));
  FieldComboBox->addItems(AdvSearchFields());
  StringSearchEdit = new QLineEdit(this);
  StringSearchEdit->setObjectName(QStringLiteral("StringSearchEdit"));
  connect(StringSearchEdit, &QLineEdit::textEdited, this, [this] { Search(asmFirst); });
  grid->addWidget(new QLabel(QStringLiteral("Field:"), this), 0, 0);
  grid->addWidget(FieldComboBox, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("String:"), this), 1, 0);
  grid->addWidget(StringSearchEdit, 1, 1);
  resize(280, 90);
}

void TAdvSForm::Search(int Move)
{
  if (AdvSearch(FModule, FieldComboBox->currentText(), StringSearchEdit->text(), TAdvSearchMove(Move)) && FAfterMove) {
    FAfterMove();
  }
}

void TAdvSForm::keyPressEvent(QKeyEvent* Event)
{
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (!enter) {
    QDialog::keyPressEvent(Event);
    return;
  }
  if (Event->modifiers() & Qt::ShiftModifier) {
    Search(asmNext);
  } else if (Event->modifiers() & Qt::ControlModifier) {
    Search(asmPrior);
  } else {
    Search(asmFirst);
  }
}
