#include "app/WorkedConfirmedRegistration.h"
#include "app/ActiveCallRegistration.h"

#include "Utils/GlobalTypes.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "contest/gui/ClubsMemberForm.h"
#include "contest/gui/DXCCHintForm.h"
#include "contest/gui/StateCountyStatisticForm.h"
#include "contest/gui/WWLocMapForm.h"
#include "contest/gui/WkdCallsForm.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QPointer>

namespace {

// The log columns a statistic's key can come from.
const QStringList KeyColumns = {"Call", "Country", "P150C", "Prefix", "State", "County",
                                "IOTA", "WWLoc",   "WFF",   "WAZ",    "ITU"};

// The current grid record's key columns, read from the open log.
QHash<QString, QString> GridRecordFields()
{
  QHash<QString, QString> fields;
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr) {
    return fields;
  }
  const TActiveCallRecord record = GridRecordOfMainForm();
  try {
    TSqlStatement select = module->LogConnection.Prepare(QStringLiteral("SELECT ") + KeyColumns.join(QLatin1Char(',')) +
                                                         QStringLiteral(" FROM ") + QuoteSqlName(module->LogName()) +
                                                         QStringLiteral(" WHERE KeyField = ?"));
    select.Bind(1, qint64(record.KeyField));
    if (select.Step()) {
      for (int i = 0; i < KeyColumns.size(); ++i) {
        fields.insert(KeyColumns[i], select.ColumnText(i));
      }
    }
  } catch (const TSqlError&) {
    // No record: no statistic.
  }
  return fields;
}

// The QSO entry's lines of the key columns.
QHash<QString, QString> EntryFields()
{
  QHash<QString, QString> fields;
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr) {
    return fields;
  }
  for (int ident = 1; ident < FieldTagCount; ++ident) {
    if (KeyColumns.contains(FieldTags[size_t(ident)].FieldName)) {
      fields.insert(FieldTags[size_t(ident)].FieldName, entry->GetTextFromEditForLogField(ident));
    }
  }
  return fields;
}

TWkdCfmKeyInput EntryKeyInput()
{
  TWkdCfmKeyInput input;
  if (EntryCallField(input.Call)) {
    input.Window = acwQSOEntry;
    input.Fields = EntryFields();
  }
  return input;
}

TWkdCfmKeyInput ActiveKeyInput()
{
  TWkdCfmKeyInput input;
  if (ActiveCall().FormKind() == acwGrid) {
    input.Window = acwGrid;
    input.Fields = GridRecordFields();
  } else if (ContestCallField(input.Call)) {
    input.Window = acwContest;
  } else {
    input = EntryKeyInput();
  }
  return input;
}

// The QSOs of a worked/confirmed cell in the one "QSOForBandMode" window;
// no statement closes it.
void ShowQSOsForBandMode(const QStringList& Logs, const QString& Statement)
{
  static QPointer<TQSOForBandModeForm> window;
  TLogDataModule* module = ModuleOfMainForm();
  if (Statement.isEmpty() || module == nullptr) {
    if (window != nullptr) {
      window->close();
    }
    return;
  }
  if (window == nullptr) {
    window = new TQSOForBandModeForm(*module, ViewIniFile(), RunningMainForm());
  }
  window->CreateQSOForBandModeFrames(Logs, Statement);
  window->raise();
}

bool SelectStatisticLogs(QWidget* Parent, QStringList& Logs)
{
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr) {
    return false;
  }
  TSelectLogsForm dialog(LogTableNames(module->LogConnection), Logs, Parent);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  Logs = dialog.CheckedLogs();
  return true;
}

// The open log and the active call of the worked/confirmed windows.
class TProgramWkdCfmPeer : public TWkdCfmPeer {
public:
  QString LogFile() override
  {
    TLogDataModule* module = ModuleOfMainForm();
    return module != nullptr ? module->LogConnection.FileName() : QString();
  }
  QString LogName() override
  {
    TLogDataModule* module = ModuleOfMainForm();
    return module != nullptr ? module->LogName() : QString();
  }
  TWkdCfmKeyInput KeyInput() override { return ActiveKeyInput(); }
  TWkdCfmKeyInput EntryInput() override { return EntryKeyInput(); }
  QString ActiveBand() override { return ActiveCall().BandADIF(); }
  QString ActiveMode() override { return ActiveCall().Mode(); }
  void MainKey(int Key, Qt::KeyboardModifiers Modifiers) override { MainHotKeyOfKey(Key, Modifiers); }
  void ShowQSOsForBandMode(const QStringList& Logs, const QString& Statement) override
  {
    ::ShowQSOsForBandMode(Logs, Statement);
  }
  bool SelectLogs(QWidget* Parent, QStringList& Logs) override { return SelectStatisticLogs(Parent, Logs); }
};

TProgramWkdCfmPeer& WkdCfmPeer()
{
  static TProgramWkdCfmPeer peer;
  return peer;
}

// The clubs window clears the log filter on Escape and types Latin calls
// in its members base.
QWidget* NewClubsMemberWindow(QWidget* Owner)
{
  auto* form = new TClubsMemberForm(WkdCfmPeer(), Owner);
  QObject::connect(form, &TClubsMemberForm::LogFilterClearRequested, ClearFiltrButtonClick);
  QObject::connect(form, &TClubsMemberForm::CellEditorOpened,
                   [](QWidget* Editor, int Mode) { TLatinKeyFilter::Install(Editor, Mode); });
  return form;
}

}  // namespace

// The hint window is made on first use and freed with the program.
TDXCCHintForm& TProgramDXCCHint::Form()
{
  static TDXCCHintForm* hint = new TDXCCHintForm(WkdCfmPeer());
  return *hint;
}

void TProgramDXCCHint::ShowDXCCHint(QWidget* Owner, const QRect& CellRect, const QString& Text, bool TextIsKey)
{
  Form().ShowDXCCHint(Owner, CellRect, Text, TextIsKey);
}

void TProgramDXCCHint::CloseDXCCHint()
{
  Form().CloseDXCCHint();
}

void ShowStateCountyStatistic()
{
  if (StateCountyStatisticForm() == nullptr) {
    if (TMainForm* form = RunningMainForm()) {
      form->WindowMenuClick(QStringLiteral("StateCountyStatisticMenu"));
    }
  }
  if (TStateCountyStatisticForm* form = StateCountyStatisticForm()) {
    form->ShowStatistic();
  }
}

void RecalcStateCountyStatistic()
{
  if (TStateCountyStatisticForm* form = StateCountyStatisticForm()) {
    form->RecalcStatistic();
  }
}

void RegisterWorkedConfirmedWindows()
{
  RegisterWorkedConfirmedForm(WkdCfmPeer());
  RegisterStateCountyStatisticForm(WkdCfmPeer());
  RegisterWkdCallsForm(WkdCfmPeer());
  RegisterFormClass(QStringLiteral("TClubsMemberForm"), NewClubsMemberWindow);
  RegisterWWLocMapForm(WkdCfmPeer());
}
