#include "backup/gui/ArchiveRestoreForm.h"

#include "Utils/IniFile.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

enum { RestoreColumn, NameColumn };

}  // namespace

TArchiveRestoreForm::TArchiveRestoreForm(const QString& ProgramFolder)
    : QWidget(nullptr, Qt::Tool), FArchive(ProgramFolder)
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Zelqo: Restore backup"));
  auto* grid = new QGridLayout(this);
  BackupFilenameEdit = new QLineEdit(this);
  BackupFilenameEdit->setObjectName(QStringLiteral("BackupFilenameEdit"));
  OpenBackupButton = new QPushButton(QStringLiteral("Open"), this);
  OpenBackupButton->setObjectName(QStringLiteral("OpenBackupButton"));
  grid->addWidget(new QLabel(QStringLiteral("Select Backup file name:"), this), 0, 0, 1, 2);
  grid->addWidget(BackupFilenameEdit, 1, 0);
  grid->addWidget(OpenBackupButton, 1, 1);

  ArchivFilesGrid = new QTableWidget(0, 2, this);
  ArchivFilesGrid->setObjectName(QStringLiteral("ArchivFilesGrid"));
  ArchivFilesGrid->setHorizontalHeaderLabels({QStringLiteral("Restore"), QStringLiteral("ArchivFileName")});
  ArchivFilesGrid->horizontalHeader()->setSectionResizeMode(RestoreColumn, QHeaderView::ResizeToContents);
  ArchivFilesGrid->horizontalHeader()->setStretchLastSection(true);
  ArchivFilesGrid->verticalHeader()->hide();
  ArchivFilesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ArchivFilesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->addWidget(ArchivFilesGrid, 2, 0, 1, 2);

  RestorePathEdit = new QLineEdit(this);
  RestorePathEdit->setObjectName(QStringLiteral("RestorePathEdit"));
  ChangeRestorePathButton = new QPushButton(QStringLiteral("Change"), this);
  ChangeRestorePathButton->setObjectName(QStringLiteral("ChangeRestorePathButton"));
  grid->addWidget(new QLabel(QStringLiteral("Restore path:"), this), 3, 0, 1, 2);
  grid->addWidget(RestorePathEdit, 4, 0);
  grid->addWidget(ChangeRestorePathButton, 4, 1);

  auto* buttons = new QHBoxLayout;
  RestoreButton = new QPushButton(QStringLiteral("Restore"), this);
  RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
  RestoreButton->setEnabled(false);
  ExitButton = new QPushButton(QStringLiteral("Exit"), this);
  ExitButton->setObjectName(QStringLiteral("ExitButton"));
  buttons->addStretch();
  buttons->addWidget(RestoreButton);
  buttons->addWidget(ExitButton);
  grid->addLayout(buttons, 5, 0, 1, 2);

  connect(BackupFilenameEdit, &QLineEdit::textChanged, this, &TArchiveRestoreForm::ReadArchive);
  connect(OpenBackupButton, &QPushButton::clicked, this, &TArchiveRestoreForm::OpenBackup);
  connect(ChangeRestorePathButton, &QPushButton::clicked, this, &TArchiveRestoreForm::ChangeRestorePath);
  connect(RestoreButton, &QPushButton::clicked, this, [this] { FArchive.Restore(RestorePathEdit->text()); });
  connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
  connect(ArchivFilesGrid, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* Item) { TickChanged(Item->row()); });
  resize(560, 420);
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TArchiveRestoreForm::OpenBackup()
{
  const QString workDir = FArchive.WorkDir();
  const QString folder = IniReadStringFrom(workDir + QStringLiteral("INI/zelqo.ini"), QStringLiteral("BackupSetup"),
                                           QStringLiteral("DirDatabaseArchive"), workDir + QStringLiteral("INI"));
  QFileDialog dialog(this, QStringLiteral("Select Backup filename"), folder, QStringLiteral("Backup (*.zip *.ZIP)"));
  dialog.setDefaultSuffix(QStringLiteral("zip"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    BackupFilenameEdit->setText(dialog.selectedFiles().constFirst());
  }
}

void TArchiveRestoreForm::ReadArchive()
{
  RestorePathEdit->clear();
  FArchive.Open(BackupFilenameEdit->text());
  FillGrid();
  RestorePathEdit->setText(FArchive.WorkDir());
  RestoreButton->setEnabled(FArchive.CanRestore());
}

void TArchiveRestoreForm::FillGrid()
{
  const QSignalBlocker blocker(ArchivFilesGrid);
  const std::vector<TArchiveFileRow>& rows = FArchive.Rows();
  ArchivFilesGrid->setRowCount(int(rows.size()));
  for (int row = 0; row < int(rows.size()); ++row) {
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    tick->setCheckState(rows[size_t(row)].Restore ? Qt::Checked : Qt::Unchecked);
    ArchivFilesGrid->setItem(row, RestoreColumn, tick);
    auto* name = new QTableWidgetItem(rows[size_t(row)].ArchivFileName);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ArchivFilesGrid->setItem(row, NameColumn, name);
  }
  if (!rows.empty()) {
    ArchivFilesGrid->setCurrentCell(0, NameColumn);
  }
}

void TArchiveRestoreForm::TickChanged(int Row)
{
  std::vector<TArchiveFileRow>& rows = FArchive.Rows();
  const QTableWidgetItem* tick = ArchivFilesGrid->item(Row, RestoreColumn);
  if (Row >= 0 && Row < int(rows.size()) && tick != nullptr) {
    rows[size_t(Row)].Restore = tick->checkState() == Qt::Checked;
  }
}

void TArchiveRestoreForm::ChangeRestorePath()
{
  const QString start = RestorePathEdit->text().isEmpty() ? FArchive.WorkDir() : RestorePathEdit->text();
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Restore path:"), start);
  if (!folder.isEmpty()) {
    RestorePathEdit->setText(folder);
  }
}
