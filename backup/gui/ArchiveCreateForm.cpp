#include "backup/gui/ArchiveCreateForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

const QStringList KeptProperties = {QStringLiteral("ConfigDirectoryEdit.Text"),
                                    QStringLiteral("BackupFileDirectoryEdit.Text"),
                                    QStringLiteral("DeleteOldBackupCheckBox.Checked")};

constexpr int MaxFolderLength = 255;

}  // namespace

TArchiveCreateForm::TArchiveCreateForm(const QString& ProgramFolder)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), FWorkFolder(BackupToolWorkFolder(ProgramFolder))
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Create log backup"));
  auto* grid = new QGridLayout(this);
  BackupFileDirectoryEdit =
      AddFolderRow(grid, 0, QStringLiteral("Backup directory:"), QStringLiteral("BackupFileDirectoryEdit"));
  ConfigDirectoryEdit = AddFolderRow(grid, 1, QStringLiteral("Log directory:"), QStringLiteral("ConfigDirectoryEdit"));
  DeleteOldBackupCheckBox = new QCheckBox(QStringLiteral("Delete old backup"), this);
  DeleteOldBackupCheckBox->setObjectName(QStringLiteral("DeleteOldBackupCheckBox"));
  grid->addWidget(DeleteOldBackupCheckBox, 2, 1);
  auto* buttons = new QHBoxLayout;
  CreateButton = new QPushButton(QStringLiteral("Create"), this);
  CreateButton->setObjectName(QStringLiteral("CreateButton"));
  ExitButton = new QPushButton(QStringLiteral("Exit"), this);
  ExitButton->setObjectName(QStringLiteral("ExitButton"));
  buttons->addStretch();
  buttons->addWidget(CreateButton);
  buttons->addWidget(ExitButton);
  grid->addLayout(buttons, 3, 0, 1, 3);
  connect(CreateButton, &QPushButton::clicked, this, &TArchiveCreateForm::CreateBackupAndClose);
  connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  ForceFolder(FWorkFolder + QStringLiteral("INI"));
  FIniFile = std::make_unique<TQZIniFile>(ArchiveCreateSettingsFile(FWorkFolder));
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
  }
  SaveRestoreFormState(this, FIniFile.get(), fsaCreate, KeptProperties);
  if (ConfigDirectoryEdit->text().isEmpty()) {
    ConfigDirectoryEdit->setText(FWorkFolder);
  }
  if (BackupFileDirectoryEdit->text().isEmpty()) {
    BackupFileDirectoryEdit->setText(DefaultBackupFolder());
  }
}

TArchiveCreateForm::~TArchiveCreateForm()
{
  SaveRestoreFormState(this, FIniFile.get(), fsaDestroy, KeptProperties);
}

QLineEdit* TArchiveCreateForm::AddFolderRow(QGridLayout* Grid, int Row, const QString& Label, const QString& Name)
{
  auto* edit = new QLineEdit(this);
  edit->setObjectName(Name);
  edit->setMaxLength(MaxFolderLength);
  edit->setMinimumWidth(320);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setFixedWidth(32);
  connect(browse, &QPushButton::clicked, this, [this, edit, Label] {
    const QString folder = QFileDialog::getExistingDirectory(this, Label, edit->text());
    if (!folder.isEmpty()) {
      edit->setText(folder);
    }
  });
  Grid->addWidget(new QLabel(Label, this), Row, 0);
  Grid->addWidget(edit, Row, 1);
  Grid->addWidget(browse, Row, 2);
  return edit;
}

void TArchiveCreateForm::CreateBackupAndClose()
{
  CreateWaitForm();
  ShowWaitForm(QStringLiteral("Creating backup. Please wait!"), false);
  const TBackupOutcome outcome =
      CreateBackup(BackupFileDirectoryEdit->text(), ConfigDirectoryEdit->text(), DeleteOldBackupCheckBox->isChecked());
  HideWaitForm();
  FExitCode = outcome.ExitCode();
  if (outcome.Written) {
    OpenFolderAndSelect(outcome.ArchiveFileName);
  }
  close();
}
