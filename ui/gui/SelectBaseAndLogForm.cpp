#include "ui/gui/SelectBaseAndLogForm.h"

#include "Utils/MessageBox.h"
#include "logstore/LogTables.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectBaseAndLogForm::TSelectBaseAndLogForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
  setObjectName(QStringLiteral("SelectBaseAndLogForm"));
  setWindowTitle(QStringLiteral("Select Base and Log"));
  auto* layout = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout();
  FilenameEdit = new QLineEdit(this);
  FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
  BrowseButton = new QPushButton(QStringLiteral("Browse"), this);
  BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  BrowseButton->setAutoDefault(false);
  fileRow->addWidget(FilenameEdit, 1);
  fileRow->addWidget(BrowseButton);
  layout->addLayout(fileRow);
  LogsGroupBox = new QGroupBox(QStringLiteral("Logs in file"), this);
  auto* logsLayout = new QVBoxLayout(LogsGroupBox);
  TablesListBox = new QListWidget(LogsGroupBox);
  TablesListBox->setObjectName(QStringLiteral("TablesListBox"));
  logsLayout->addWidget(TablesListBox);
  layout->addWidget(LogsGroupBox, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  buttons->addWidget(OKButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  connect(BrowseButton, &QPushButton::clicked, this, &TSelectBaseAndLogForm::BrowseButtonClick);
  connect(OKButton, &QPushButton::clicked, this, &TSelectBaseAndLogForm::OKButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(TablesListBox, &QListWidget::itemDoubleClicked, this, &TSelectBaseAndLogForm::OKButtonClick);
}

TSelectBaseAndLogForm::~TSelectBaseAndLogForm() = default;

void TSelectBaseAndLogForm::BrowseButtonClick()
{
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Log to synhronize"), FilenameEdit->text(),
                                                    QStringLiteral("log files (*.qzd2)"));
  if (!file.isEmpty()) {
    OpenBaseFile(file);
  }
}

void TSelectBaseAndLogForm::OpenBaseFile(const QString& FileName)
{
  FilenameEdit->setText(FileName);
  TablesListBox->clear();
  LogConnection.Close();
  // An existing database only: picking a file never creates one.
  if (LogConnection.Open(FileName, somExisting)) {
    try {
      TablesListBox->addItems(LogTableNames(LogConnection));
      return;
    } catch (const TSqlError&) {
      // A file that opens but whose tables cannot be read is no log database.
    }
  }
  LogConnection.Close();
  MSG(QStringLiteral("Error open DataBase!"), QStringLiteral("Error!"), mbOK | mbIconError);
}

void TSelectBaseAndLogForm::OKButtonClick()
{
  const QListWidgetItem* item = TablesListBox->currentItem();
  if (item == nullptr) {
    return;
  }
  SelectBaseName = FilenameEdit->text();
  SelectLogName = item->text();
  accept();
}

void TSelectBaseAndLogForm::done(int Result)
{
  // The caller opens the file itself; this window holds no connection after
  // it ends.
  LogConnection.Close();
  QDialog::done(Result);
}
