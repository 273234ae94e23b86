#include "ui/gui/SelectFolderForm.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

TSelectFolderForm::TSelectFolderForm(const QString& Caption, const QString& StartFolder, const QString& FallbackFolder,
                                     QWidget* Parent)
    : QDialog(Parent)
{
  setObjectName(QStringLiteral("SelectFolderForm"));
  setWindowTitle(Caption);
  resize(420, 460);
  FModel = new QFileSystemModel(this);
  FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FModel->setRootPath(QDir::rootPath());
  FTree = new QTreeView;
  FTree->setObjectName(QStringLiteral("DirectoryListBox"));
  FTree->setModel(FModel);
  for (int column = 1; column < FModel->columnCount(); ++column) {
    FTree->hideColumn(column);
  }
  FTree->header()->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FTree);
  layout->addWidget(buttons);
  const bool usable = !StartFolder.isEmpty() && QFileInfo(StartFolder).isDir();
  SelectFolder(usable ? StartFolder : FallbackFolder);
}

void TSelectFolderForm::SelectFolder(const QString& Folder)
{
  const QModelIndex index = FModel->index(QDir::cleanPath(Folder));
  FTree->setCurrentIndex(index);
  FTree->scrollTo(index);
}

QString TSelectFolderForm::SelectedFolder() const
{
  return FModel->filePath(FTree->currentIndex());
}

QString SelectFolder(const QString& Caption, const QString& StartFolder, const QString& FallbackFolder,
                     const QString& Default, QWidget* Parent)
{
  TSelectFolderForm form(Caption, StartFolder, FallbackFolder, Parent);
  if (form.exec() != QDialog::Accepted || form.SelectedFolder().isEmpty()) {
    return Default;
  }
  return form.SelectedFolder();
}
