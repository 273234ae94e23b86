/*
 * Lets the user pick an existing contest folder or type a name for a new one, depending on
 * FNewName. Both ways end in OKButtonClick, which sets FName just before accepting, so the name is
 * meaningful only after the dialog was accepted. No folder is created here; the caller gets just
 * the name.
 */
#include "contest/gui/SelectContestForm.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// A missing Contests folder gives an empty list, not an error.
QStringList ExistingContests()
{
  return QDir(DataFolder() + QStringLiteral("Contests")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TSelectContestForm::TSelectContestForm(bool NewName, QWidget* Parent) : QDialog(Parent), FNewName(NewName)
{
  setObjectName(QStringLiteral("SelectContestForm"));
  setWindowTitle(QStringLiteral("Create or Select Contest"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Exists Contest"), this));
  FList = new QListWidget(this);
  FList->addItems(ExistingContests());
  layout->addWidget(FList);
  FNamePanel = new QWidget(this);
  auto* panel = new QVBoxLayout(FNamePanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(new QLabel(QStringLiteral("Enter New Contest name:"), FNamePanel));
  FNameEdit = new QLineEdit(FNamePanel);
  panel->addWidget(FNameEdit);
  layout->addWidget(FNamePanel);
  FNamePanel->setVisible(NewName);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  // Preselects a row so that OK works at once when opening; for a new name a preselected row would
  // mean nothing.
  if (!NewName && FList->count() > 0) {
    FList->setCurrentRow(0);
  }
  // Copies a taken name into the edit as a starting point; left unchanged, OK refuses it. The edit
  // exists even while its panel is hidden, so this runs in both modes.
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) { FNameEdit->setText(Item->text()); });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    if (!FNewName) {
      OKButtonClick();
    }
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &TSelectContestForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(300, 360);
}

void TSelectContestForm::OKButtonClick()
{
  const QString typed = FNameEdit->text().trimmed();
  if (FNewName && !typed.isEmpty()) {
    // The typed name is already trimmed, so " Test " is refused when "Test" is listed.
    if (!FList->findItems(typed, Qt::MatchExactly).isEmpty()) {
      MSG(QStringLiteral("This Contest name allready exists!\r\nEnter New Contest name!"), QStringLiteral("Error!"),
          mbOK | mbIconError);
      return;
    }
    FName = typed;
    accept();
    return;
  }
  QListWidgetItem* item = FList->currentItem();
  // With FNewName set, this point is reached only with an empty edit. The current item can also be
  // deselected, so being current is not enough.
  if (FNewName || item == nullptr || !item->isSelected()) {
    MSG(QStringLiteral("Select Contest name!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  FName = item->text();
  accept();
}
