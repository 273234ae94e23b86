/*
 * Merges a log from another database file into the active log. OpenBaseFile must come first: it
 * opens LogConnection and fills the list, and SynchronizeButtonClick then reads the list's current
 * item and that connection. During the merge SynchronizeLog calls back through TSynchronizeEvents
 * for added lines, failed updates and progress. Once it returns, totals, grid and statistics are
 * brought up to date before any error is shown.
 */
#include "logstore/gui/SynhForm.h"

#include "Utils/MessageBox.h"
#include "Utils/WaitProgress.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogSynchronize.h"
#include "logstore/gui/MemoOutputForm.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Least time between two updates of the wait window's text.
constexpr qint64 ProgressIntervalMs = 500;

}  // namespace

TSynhForm::TSynhForm(TLogDataModule& Module, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FModule(Module)
{
  setObjectName(QStringLiteral("SynhForm"));
  setWindowTitle(QStringLiteral("Synhronize"));
  auto* layout = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout();
  FilenameEdit = new QLineEdit(this);
  FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
  // Read-only, so the name shown is always the one last given to OpenBaseFile.
  FilenameEdit->setReadOnly(true);
  BrowseButton = new QPushButton(QStringLiteral("Browse"), this);
  // Keeps Enter from opening the file dialog.
  BrowseButton->setAutoDefault(false);
  fileRow->addWidget(FilenameEdit, 1);
  fileRow->addWidget(BrowseButton);
  layout->addLayout(fileRow);
  auto* logs = new QGroupBox(QStringLiteral("Logs in file"), this);
  auto* logsLayout = new QVBoxLayout(logs);
  TablesListBox = new QListWidget(logs);
  TablesListBox->setObjectName(QStringLiteral("TablesListBox"));
  logsLayout->addWidget(TablesListBox);
  layout->addWidget(logs, 1);
  auto* buttons = new QHBoxLayout();
  SynchronizeButton = new QPushButton(QStringLiteral("Sinchronize"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  buttons->addStretch(1);
  buttons->addWidget(SynchronizeButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  connect(BrowseButton, &QPushButton::clicked, this, &TSynhForm::BrowseButtonClick);
  connect(SynchronizeButton, &QPushButton::clicked, this, &TSynhForm::SynchronizeButtonClick);
  // The signal's item argument is dropped; the slot reads currentItem, which the double click has
  // already set.
  connect(TablesListBox, &QListWidget::itemDoubleClicked, this, &TSynhForm::SynchronizeButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 360);
}

TSynhForm::~TSynhForm() = default;

void TSynhForm::BrowseButtonClick()
{
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Log to synhronize"), FilenameEdit->text(),
                                                    QStringLiteral("log files (*.qzd2)"));
  // A cancelled dialog returns an empty name, and the file opened before stays in use.
  if (!file.isEmpty()) {
    OpenBaseFile(file);
  }
}

void TSynhForm::OpenBaseFile(const QString& FileName)
{
  FilenameEdit->setText(FileName);
  QStringList logs;
  const bool opened = OpenOtherLogDatabase(LogConnection, FileName, logs);
  // The list is replaced also when opening failed, so no log name of the previous file can be
  // picked against the new connection.
  TablesListBox->clear();
  TablesListBox->addItems(logs);
  if (!opened) {
    MSG(QStringLiteral("Error open DataBase!"), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TSynhForm::SynchronizeButtonClick()
{
  const QListWidgetItem* item = TablesListBox->currentItem();
  if (item == nullptr || !LogConnection.IsOpen()) {
    return;
  }
  ShowWaitForm(QStringLiteral("Add/Update QSO: 0/0"), true);
  // Counts from the first display of the wait window, so the "0/0" text stays for at least one
  // interval.
  qint64 shownAt = WaitTickCount();
  TSynchronizeEvents events;
  events.QSOAdded = [](const QString& Line) { OutputWindow(QStringLiteral("New QSOs:"))->AddLine(Line); };
  events.UpdateFailed = [](const QString& Message) {
    MSG(Message, QStringLiteral("Error Synchronize!"), mbOK | mbIconError);
  };
  // Calls within 500 ms of the last update return false and leave the window alone: of calls at
  // 200, 450 and 600 ms only the last redraws, and the next can do so from 1100 ms. The lambda
  // refers to the local shownAt, so events must not outlive this function.
  events.Progress = [&shownAt](int Added, int Updated) {
    if (WaitTickCount() - shownAt < ProgressIntervalMs) {
      return false;
    }
    shownAt = WaitTickCount();
    return ShowWaitForm(
        QStringLiteral("Add/Update QSO: ") + QString::number(Added) + QLatin1Char('/') + QString::number(Updated),
        true);
  };
  const TSynchronizeResult result = SynchronizeLog(FModule, LogConnection, item->text(), events);
  // Totals go only to an output window that exists; a null pointer skips them.
  if (TMemoOutputForm* output = OpenOutputWindow()) {
    for (const QString& line : NewQSOTotalLines(result.Added)) {
      output->AddLine(line);
    }
  }
  // This and the statistics below run also when result.Error is set, so that QSOs merged before
  // the error are shown and counted.
  RefreshGridForm(FModule, false);
  for (const QString& statistic : {QStringLiteral("CountryStatistic"), QStringLiteral("DupeQSO")}) {
    emit StatisticRecalculationNeeded(statistic);
  }
  // Stays up until the slots connected directly to the signal have run, and goes away before the
  // error box.
  HideWaitForm();
  if (!result.Error.isEmpty()) {
    MSG(result.Error, QStringLiteral("Error Synchronize!"), mbOK | mbIconError);
  }
}
