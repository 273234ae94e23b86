/*
 * Builds a dialog that edits a set of status check boxes and a list of call masks. Load fills the
 * widgets from FIniFile, edits then stay in the widgets alone, and Save writes them back and
 * reloads the program's copy. Check boxes are matched to AutoCallStatuses() by index, so FChecks
 * must keep that list's order and length. The list's context menu also moves calls to and from
 * text files, which leaves the settings untouched until Save.
 */
#include "digital/gui/AutoCallSetupForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "digital/AutoCall.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

const QString CallPrompt = QStringLiteral("Like XX1AA;R1*;W1??");

}  // namespace

// A null IniFile falls back to ViewIniFile(). Load comes last because it indexes FChecks and fills
// FCallsListBox, so both must be built by then.
TAutoCallSetupForm::TAutoCallSetupForm(QWidget* Parent, TQZIniFile* IniFile)
    : QDialog(Parent), FIniFile(IniFile != nullptr ? IniFile : ViewIniFile())
{
  setObjectName(QStringLiteral("AutoCallSetupForm"));
  setWindowTitle(QStringLiteral("Auto Call setup"));
  auto* statuses = new QGroupBox(QStringLiteral("Auto call for status"), this);
  auto* grid = new QGridLayout(statuses);
  const std::vector<TAutoCallStatus>& list = AutoCallStatuses();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(list[i].Caption), statuses);
    box->setObjectName(QLatin1String(list[i].Key) + QStringLiteral("CheckBox"));
    // Fills column by column, seven boxes to a column: index 9 goes to row 9 % 7 = 2, column 9 / 7
    // = 1.
    grid->addWidget(box, int(i % 7), int(i / 7));
    FChecks.push_back(box);
  }
  auto* calls = new QGroupBox(QStringLiteral("Call alarm list"), this);
  auto* callsLayout = new QVBoxLayout(calls);
  callsLayout->addWidget(new QLabel(CallPrompt, calls));
  FCallsListBox = new QListWidget(calls);
  FCallsListBox->setObjectName(QStringLiteral("CallsListBox"));
  callsLayout->addWidget(FCallsListBox);
  CreateListMenu();
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Save(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* columns = new QHBoxLayout;
  columns->addWidget(statuses);
  columns->addWidget(calls, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(buttons);
  resize(520, 300);
  Load();
}

// Reads the settings again on showing, so edits dropped with Cancel do not reappear when the same
// dialog object is opened again.
void TAutoCallSetupForm::showEvent(QShowEvent* Event)
{
  Load();
  QDialog::showEvent(Event);
}

void TAutoCallSetupForm::Load()
{
  const quint64 mask = ReadAutoCallMask(FIniFile);
  const std::vector<TAutoCallStatus>& list = AutoCallStatuses();
  for (size_t i = 0; i < list.size(); ++i) {
    FChecks[i]->setChecked((mask & list[i].Bit) != 0);
  }
  FCallsListBox->clear();
  FCallsListBox->addItems(ReadAutoCallList(FIniFile));
}

void TAutoCallSetupForm::CreateListMenu()
{
  auto* menu = new QMenu(this);
  menu->addAction(QStringLiteral("Add call"), this, [this] {
    bool ok = false;
    const QString call =
        QInputDialog::getText(this, QStringLiteral("Call"), CallPrompt, QLineEdit::Normal, QString(), &ok);
    if (ok) {
      AddCall(call);
    }
  });
  // Deleting a QListWidgetItem also takes it out of its list; with no current item the pointer is
  // null and delete does nothing.
  menu->addAction(QStringLiteral("Delete call"), this, [this] { delete FCallsListBox->currentItem(); });
  menu->addAction(QStringLiteral("Clear calls"), this, [this] { FCallsListBox->clear(); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Load from file"), this, [this] { AddLinesFromFile(true); });
  menu->addAction(QStringLiteral("Add from file"), this, [this] { AddLinesFromFile(false); });
  menu->addAction(QStringLiteral("Save to file"), this, [this] { SaveToFile(); });
  FCallsListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FCallsListBox, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& At) { menu->popup(FCallsListBox->viewport()->mapToGlobal(At)); });
}

void TAutoCallSetupForm::AddCall(const QString& Call)
{
  const QString call = Call.trimmed().toUpper();
  if (call.isEmpty()) {
    return;
  }
  const int selected = FCallsListBox->currentRow();
  // The call goes in above the current row: with row 2 current it becomes row 2 and the old one
  // moves to 3. With no current row, currentRow() is -1 and the call goes to the top. Duplicates
  // are not looked for.
  FCallsListBox->insertItem(selected <= 0 ? 0 : selected, call);
}

QStringList TAutoCallSetupForm::Calls() const
{
  QStringList calls;
  for (int i = 0; i < FCallsListBox->count(); ++i) {
    calls << FCallsListBox->item(i)->text();
  }
  return calls;
}

// Appends the non-blank lines to the list, trimmed but, unlike in AddCall, not put into upper
// case.
void TAutoCallSetupForm::AddLinesFromFile(bool Replace)
{
  const QString name = QFileDialog::getOpenFileName(this, QString(), DataPath(QString()));
  if (name.isEmpty()) {
    return;
  }
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    MSG(QStringLiteral("Can not open file ") + name + QStringLiteral(": ") + file.errorString(),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // Cleared only once the file is open, so a cancelled dialog or a failed open leaves the list as
  // it was.
  if (Replace) {
    FCallsListBox->clear();
  }
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) {
      FCallsListBox->addItem(line);
    }
  }
}

void TAutoCallSetupForm::SaveToFile()
{
  const QString name = QFileDialog::getSaveFileName(this, QString(), DataPath(QString()));
  if (name.isEmpty()) {
    return;
  }
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
  // keeps the old file. commit() also returns false after a failed open, so the one message below
  // covers both cases.
  QSaveFile file(name);
  if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    QTextStream out(&file);
    for (const QString& call : Calls()) {
      out << call << '\n';
    }
    out.flush();
  }
  if (!file.commit()) {
    MSG(QStringLiteral("Can not save file ") + name + QStringLiteral(": ") + file.errorString(),
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TAutoCallSetupForm::Save()
{
  if (FIniFile != nullptr) {
    const std::vector<TAutoCallStatus>& list = AutoCallStatuses();
    for (size_t i = 0; i < list.size(); ++i) {
      FIniFile->WriteBool(AutoCallSection, QLatin1String(list[i].Key), FChecks[i]->isChecked());
    }
    WriteAutoCallList(*FIniFile, Calls());
    FIniFile->SaveIfChanged();
  }
  // Has to follow the writes above, since it loads from the same settings object.
  LoadAutoCallSetup(FIniFile);
  accept();
}
