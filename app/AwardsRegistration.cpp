/*
 * Gives the award and statistic windows their data and carries out what they ask for: choosing
 * logs, listing the QSOs behind a result and showing one call in the log grid. The two peer
 * classes hold no state and ask for the current modules at each call, so they follow the log that
 * is open then. The award window works on a stored choice of logs, the statistic windows on the
 * open log alone. RegisterAwardWindows ties the peers to the windows.
 */
#include "app/AwardsRegistration.h"

#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormRegistry.h"
#include "contest/gui/BandModeStatisticForm.h"
#include "contest/gui/ShowAwardForm.h"
#include "contest/gui/UniqueCallsForm.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogSelection.h"
#include "platform/DateTime.h"
#include "ui/HotKeyCommands.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>

namespace {

const QString AwardLogsSection = QStringLiteral("AwardLogs");
// The log grid's hot-key command that opens its find panel.
constexpr int FindQSOCommand = 12;

TSqlConnection* OpenLogConnection()
{
  TLogDataModule* module = ModuleOfMainForm();
  // The connection is a member of the module, so the pointer is good only as long as the module
  // lives; callers fetch it anew and must expect null.
  return module != nullptr ? &module->LogConnection : nullptr;
}

QStringList OpenLogName()
{
  TLogDataModule* module = ModuleOfMainForm();
  return module != nullptr ? QStringList{module->LogName()} : QStringList();
}

QStringList AwardLogs()
{
  QStringList logs;
  ReadLogsList(AwardLogsSection, logs);
  // Until a choice was stored, the open log stands in for it; without an open log module the list
  // is empty.
  return logs.isEmpty() ? OpenLogName() : logs;
}

bool SelectAwardLogs(QStringList& Logs)
{
  TSqlConnection* log = OpenLogConnection();
  if (log == nullptr || !log->IsOpen()) {
    return false;
  }
  TSelectLogsForm form(SelectableLogNames(*log), Logs, RunningMainForm());
  // Cancelling and ticking nothing count alike as no choice: Logs and the stored selection stay as
  // they were.
  if (form.exec() != QDialog::Accepted || form.CheckedLogs().isEmpty()) {
    return false;
  }
  Logs = form.CheckedLogs();
  WriteLogsList(AwardLogsSection, Logs);
  return true;
}

// The window "QSOForBandMode", made once and kept while it lives.
void ShowAwardQSOs(const QStringList& Logs, const QString& CommandText)
{
  // The window deletes itself when closed, which sets the QPointer to null, so the next request
  // makes a new one. A plain pointer would be left dangling.
  static QPointer<TQSOForBandModeForm> form;
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr) {
    return;
  }
  if (form == nullptr) {
    form = new TQSOForBandModeForm(*module, ViewIniFile(), RunningMainForm());
    form->setAttribute(Qt::WA_DeleteOnClose);
  }
  // Runs for a window that is already open too, so each request replaces what it was asked to
  // show.
  form->CreateQSOForBandModeFrames(Logs, CommandText);
  form->raise();
}

// Shows Call's QSOs through the log grid's find panel: no call mask, and the
// date filter of the window's period, applied once.
void ShowCallInLogGrid(const QString& Call, const TFindDateFilter& Filter)
{
  // This comes first because the command opens the panel that the lines below fill in; if it
  // fails, nothing is changed.
  if (!MainHotKey(hsOther, FindQSOCommand)) {
    return;
  }
  TGridForm* grid = GridForm();
  if (grid == nullptr) {
    return;
  }
  // The fields are found by their order as direct children of the panel: the first date and time
  // begin the period, the second end it.
  const QList<QDateEdit*> dates = grid->SearchPanel()->findChildren<QDateEdit*>(Qt::FindDirectChildrenOnly);
  const QList<QTimeEdit*> times = grid->SearchPanel()->findChildren<QTimeEdit*>(Qt::FindDirectChildrenOnly);
  // The panel's change handlers are held back while it is set, then the
  // search runs once.
  QList<QObject*> controls = {grid->UseCallMaskCheckBox(), grid->TimeCheckBox(), grid->SearchCallEdit()};
  controls << QList<QObject*>(dates.begin(), dates.end()) << QList<QObject*>(times.begin(), times.end());
  std::vector<std::unique_ptr<QSignalBlocker>> held;
  for (QObject* control : controls) {
    held.push_back(std::make_unique<QSignalBlocker>(control));
  }
  grid->UseCallMaskCheckBox()->setChecked(false);
  grid->TimeCheckBox()->setChecked(Filter.UseTime);
  // The period covers whole days, from 00:00:00 on the first to 23:59:59 on the last. It is
  // entered only if the panel has exactly two fields of each kind, which also keeps the indices in
  // range.
  if (Filter.UseTime && dates.size() == 2 && times.size() == 2) {
    dates[0]->setDate(SerialToDate(Filter.FromDate));
    times[0]->setTime(QTime(0, 0));
    dates[1]->setDate(SerialToDate(Filter.ToDate));
    times[1]->setTime(QTime(23, 59, 59));
  }
  grid->SearchCallEdit()->setText(Call);
  // Dropping the blockers lets the controls signal again, but what they held back is not sent
  // later. The search therefore has to be started by hand, and it sees all the new values at once.
  held.clear();
  grid->SearchCallEditChange();
}

// The open log of the unique-calls and band/mode statistic windows.
class TProgramLogStatisticPeer : public TLogStatisticPeer {
public:
  TSqlConnection* LogConnection() override { return OpenLogConnection(); }
  QStringList Logs() override { return OpenLogName(); }
};

// The award window's open log, award database and QSO list.
class TProgramAwardPeer : public TShowAwardPeer {
public:
  TSqlConnection* LogConnection() override { return OpenLogConnection(); }
  QStringList Logs() override { return AwardLogs(); }
  QString AwardsBaseFile() override { return DataPath(QStringLiteral("Awards/AwardsBase.mdb")); }
  TSqlConnection* ReferenceDatabase() override
  {
    TDataBaseModule* module = DataBaseModule();
    return module != nullptr ? &module->DataBaseConnection : nullptr;
  }
  bool SelectLogs(QStringList& Logs) override { return SelectAwardLogs(Logs); }
  void ShowQSOs(const QStringList& Logs, const QString& CommandText) override { ShowAwardQSOs(Logs, CommandText); }
};

}  // namespace

void RegisterAwardWindows()
{
  // The peers are static because the windows made later still refer to them, long after this
  // function has returned.
  static TProgramAwardPeer awardPeer;
  RegisterShowAwardForm(awardPeer);
  static TProgramLogStatisticPeer logPeer;
  // The lambda needs no capture for logPeer, as a static variable can be used directly. It runs
  // each time a window of this class is made.
  RegisterFormClass(QStringLiteral("TUniqueCallsForm"), [](QWidget* Owner) -> QWidget* {
    auto* form = new TUniqueCallsForm(logPeer, Owner);
    QObject::connect(form, &TUniqueCallsForm::CallQSOsAsked, ShowCallInLogGrid);
    return form;
  });
  RegisterBandModeStatisticForm(logPeer);
}
