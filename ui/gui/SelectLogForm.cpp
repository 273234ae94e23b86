#include "ui/gui/SelectLogForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogSelection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

void ShowError(const QString& Text, const QString& Caption = ErrorCaption)
{
  MSG(Text, Caption, mbOK | mbIconError);
}

void ShowOpenError(TLogSelectionResult Result)
{
  if (Result == lsrEmptyName) {
    ShowError(QStringLiteral("Enter not empty Log Name!"), QStringLiteral("Error"));
  } else if (Result == lsrInvalidName) {
    ShowError(QStringLiteral("Enter not valid Log Name!"), QStringLiteral("Error"));
  }
}

// Keys the name edit takes besides the letters of a log name.
bool IsEditingKey(QChar Key)
{
  return Key == u'\b' || Key == u'\n' || Key == u'\r' || Key == QChar(27);
}

// A typed key the name edit refuses: a printable character that a log name
// may not hold. Control characters pass, so the edit's own shortcuts work.
bool IsRefusedKey(const QKeyEvent& Event)
{
  for (QChar key : Event.text()) {
    if (!IsLogNameLetter(key) && !IsEditingKey(key) && key.isPrint()) {
      return true;
    }
  }
  return false;
}

QPushButton* AddButton(QVBoxLayout* Layout, QWidget* Parent, const QString& Name, const QString& Text)
{
  auto* button = new QPushButton(Text, Parent);
  button->setObjectName(Name);
  button->setAutoDefault(false);
  Layout->addWidget(button);
  return button;
}

}  // namespace

TSelectLogForm::TSelectLogForm(TLogDataModule& Module, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FModule(Module)
{
  setObjectName(QStringLiteral("SelectLogForm"));
  setWindowTitle(QStringLiteral("Select log"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  TablesListBox = new QListWidget(this);
  TablesListBox->setObjectName(QStringLiteral("TablesListBox"));
  left->addWidget(TablesListBox, 1);
  left->addWidget(new QLabel(QStringLiteral("Log name"), this));
  NewLogNameEdit = new QLineEdit(this);
  NewLogNameEdit->setObjectName(QStringLiteral("NewLogNameEdit"));
  NewLogNameEdit->setToolTip(QStringLiteral("Enter log name for create or select log"));
  NewLogNameEdit->installEventFilter(this);
  left->addWidget(NewLogNameEdit);
  layout->addLayout(left, 1);
  auto* buttons = new QVBoxLayout();
  OpenButton = AddButton(buttons, this, QStringLiteral("OpenButton"), QStringLiteral("Open"));
  OpenButton->setDefault(true);
  RenameButton = AddButton(buttons, this, QStringLiteral("RenameButton"), QStringLiteral("Rename"));
  DeleteButton = AddButton(buttons, this, QStringLiteral("DeleteButton"), QStringLiteral("Delete"));
  CopyButton = AddButton(buttons, this, QStringLiteral("CopyButton"), QStringLiteral("Copy all QSO from this Log"));
  buttons->addStretch(1);
  CancelButton = AddButton(buttons, this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
  layout->addLayout(buttons);
  connect(OpenButton, &QPushButton::clicked, this, &TSelectLogForm::OpenButtonClick);
  connect(RenameButton, &QPushButton::clicked, this, &TSelectLogForm::RenameButtonClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TSelectLogForm::DeleteButtonClick);
  connect(CopyButton, &QPushButton::clicked, this, &TSelectLogForm::CopyButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(TablesListBox, &QListWidget::currentTextChanged, NewLogNameEdit, &QLineEdit::setText);
  connect(TablesListBox, &QListWidget::itemDoubleClicked, this, &TSelectLogForm::OpenButtonClick);
}

TSelectLogForm::~TSelectLogForm() = default;

void TSelectLogForm::HideManagementButtons()
{
  for (QPushButton* button : {CancelButton, RenameButton, DeleteButton, CopyButton}) {
    button->hide();
  }
}

void TSelectLogForm::FillLogList()
{
  // Selecting the active log while filling leaves the edit as it is.
  const QSignalBlocker blocker(TablesListBox);
  TablesListBox->clear();
  if (!FModule.LogConnection.IsOpen()) {
    return;
  }
  try {
    TablesListBox->addItems(SelectableLogNames(FModule.LogConnection));
  } catch (const TSqlError& e) {
    ShowError(e.Text());
  }
  const QList<QListWidgetItem*> active = TablesListBox->findItems(FModule.LogName(), Qt::MatchFixedString);
  if (!FModule.LogName().isEmpty() && !active.isEmpty()) {
    TablesListBox->setCurrentItem(active.first());
  }
}

QString TSelectLogForm::SelectedLog() const
{
  const QListWidgetItem* item = TablesListBox->currentItem();
  return item != nullptr ? item->text() : QString();
}

void TSelectLogForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  FillLogList();
  NewLogNameEdit->setFocus();
}

bool TSelectLogForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == NewLogNameEdit && Event->type() == QEvent::KeyPress && IsRefusedKey(*static_cast<QKeyEvent*>(Event))) {
    ShowError(QStringLiteral("Wrong letter"));
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TSelectLogForm::keyPressEvent(QKeyEvent* Event)
{
  // Without the Cancel button a log must be chosen: Esc does not end the
  // window.
  if (Event->key() == Qt::Key_Escape && CancelButton->isHidden()) {
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TSelectLogForm::OpenButtonClick()
{
  QString name;
  TLogSelectionResult result = lsrDone;
  try {
    result = PrepareLogToOpen(FModule, NewLogNameEdit->text(), SelectedLog(), name);
  } catch (const TSqlError& e) {
    ShowError(e.Text());
    return;
  }
  if (result != lsrDone) {
    ShowOpenError(result);
    return;
  }
  SelectedLogName = name;
  accept();
}

void TSelectLogForm::RenameButtonClick()
{
  const QString log = SelectedLog();
  if (log.isEmpty()) {
    return;
  }
  TLogSelectionResult result = lsrDone;
  try {
    result = RenameLog(FModule, log, NewLogNameEdit->text());
  } catch (const TSqlError& e) {
    ShowError(e.Text());
    return;
  }
  if (result == lsrActiveLog) {
    ShowError(QStringLiteral("Can not rename active log!"));
  } else if (result == lsrEmptyName) {
    ShowError(QStringLiteral("Log name field is empty!\r\nEnter new log name in \"Log name\" edit"));
  } else if (result == lsrInvalidName) {
    ShowOpenError(result);
  } else {
    FillLogList();
  }
}

void TSelectLogForm::DeleteButtonClick()
{
  const QString log = SelectedLog();
  if (log.isEmpty()) {
    return;
  }
  if (IsActiveLog(FModule, log)) {
    ShowError(QStringLiteral("Can not delete active log!"));
    return;
  }
  if (MSG(QStringLiteral("Are yuo sure?"), QStringLiteral("Delete log"), mbOKCancel | mbIconQuestion) != idOK) {
    return;
  }
  try {
    DeleteLog(FModule, log);
  } catch (const TSqlError& e) {
    ShowError(e.Text());
  }
  FillLogList();
}

void TSelectLogForm::CopyButtonClick()
{
  const QString log = SelectedLog();
  if (log.isEmpty() || FModule.LogName().isEmpty()) {
    return;
  }
  if (IsActiveLog(FModule, log)) {
    ShowError(QStringLiteral("Can not copy log to yourself!"));
    return;
  }
  CreateWaitForm();
  const TCopyLogResult result = CopyAllQSOToActiveLog(FModule, log, [](int Added) {
    ShowWaitForm(QStringLiteral("Add QSO: ") + QString::number(Added), true);
    // The text shows and the break button is pressed in the event loop.
    PumpMessages();
    return WaitForm() != nullptr && WaitForm()->BreakeRequest;
  });
  MSG(QStringLiteral("Total QSO Add: ") + QString::number(result.Added), QStringLiteral("Add QSO"),
      mbOK | mbIconInformation);
  FinishCopy();
  if (!result.Error.isEmpty()) {
    ShowError(result.Error);
  }
}

// The log grid shows the new rows and the statistics count them.
void TSelectLogForm::FinishCopy()
{
  FModule.LogDataSetOpenAndSort(true);
  // The active log's stored statistics rows were consumed when it became
  // active, so this recalculates both statistics from the log.
  FModule.ReloadStatistics();
  HideWaitForm();
}

bool RunLogSelection(TLogDataModule& Module, bool FromMenu, QWidget* Parent)
{
  TSelectLogForm form(Module, Parent);
  if (!FromMenu) {
    form.HideManagementButtons();
  }
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  return Module.SetLogName(form.SelectedLogName);
}
