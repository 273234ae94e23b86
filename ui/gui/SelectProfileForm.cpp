#include "ui/gui/SelectProfileForm.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString NoProfile = QStringLiteral("<none>");
}

TSelectProfileForm::TSelectProfileForm(const QStringList& Profiles, const QString& Current, QWidget* Parent)
    : QDialog(Parent)
{
  setObjectName(QStringLiteral("SelectProfileForm"));
  setWindowTitle(QStringLiteral("Select active profile"));
  ProfilesList = new QListWidget;
  ProfilesList->setObjectName(QStringLiteral("ProfilesList"));
  ProfilesList->addItems(Profiles);
  ProfilesList->addItem(NoProfile);
  if (!Current.isEmpty()) {
    setWindowTitle(QStringLiteral("Active Profile ") + Current);
  }
  // A profile that no longer exists leaves nothing selected.
  const QList<QListWidgetItem*> found =
      ProfilesList->findItems(Current.isEmpty() ? NoProfile : Current, Qt::MatchExactly);
  if (!found.isEmpty()) {
    ProfilesList->setCurrentItem(found.first());
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TSelectProfileForm::TakeSelection);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ProfilesList, &QListWidget::itemDoubleClicked, this, &TSelectProfileForm::TakeSelection);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ProfilesList);
  layout->addWidget(buttons);
  resize(300, 320);
}

// With nothing selected OK ends like Cancel: no choice was made.
void TSelectProfileForm::TakeSelection()
{
  const QListWidgetItem* item = ProfilesList->currentItem();
  if (item == nullptr || !item->isSelected()) {
    reject();
    return;
  }
  UseProfile = item->text() != NoProfile;
  ProfileName = UseProfile ? item->text() : QString();
  accept();
}
