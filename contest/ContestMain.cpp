#include "contest/ContestMain.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramLog.h"
#include "Utils/UTCTime.h"
#include "contest/ContestCfg.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "platform/MainThreadCall.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"

#include <QTemporaryDir>

namespace {

const QString LastNr = QStringLiteral("<LAST_NR>");
const QString SetupSection = QStringLiteral("ContestSetup");
const QString StationSection = QStringLiteral("StationSetup");

std::atomic<TContestMain*> Running{nullptr};

QVariant& At(TLogRecord& Values, const char* Name)
{
  return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
}

QString CutNumberRule(QString Text, QChar From, int Rule, const QString& To)
{
  return Rule > 0 ? Text.replace(From, To) : Text;
}

// The rows of a table by field, to put back after a failed recalculation.
using TTableRows = std::vector<QStringList>;

TTableRows TableRows(TQZTable& Table)
{
  TTableRows rows;
  for (int r = 0; r < Table.RecordCount(); ++r) {
    Table.GotoRec(r);
    QStringList row;
    for (int f = 0; f < Table.Fields().Count(); ++f) {
      row << Table.Fields().Fields(f)->AsString();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void RestoreTableRows(TQZTable& Table, const TTableRows& Rows)
{
  Table.EmptyTable();
  for (const QStringList& row : Rows) {
    Table.Insert();
    for (int f = 0; f < row.size(); ++f) {
      Table.Fields().Fields(f)->SetAsString(row[f]);
    }
    Table.Post(vsoInsertInOrder);
  }
}

// The worked and score tables as they stand, and putting them back.
class TContestTablesSnapshot {
public:
  explicit TContestTablesSnapshot(TContestDataModule& Data) : FData(Data)
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    for (const auto& table : ContestCfg().WkdMults) {
      FWorked.push_back(TableRows(*table));
    }
    FScore = TableRows(Data.StatisticTable());
  }
  void Restore()
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    for (size_t i = 0; i < FWorked.size() && i < ContestCfg().WkdMults.size(); ++i) {
      RestoreTableRows(*ContestCfg().WkdMults[i], FWorked[i]);
    }
    RestoreTableRows(FData.StatisticTable(), FScore);
  }

private:
  TContestDataModule& FData;
  std::vector<TTableRows> FWorked;
  TTableRows FScore;
};

// Whether an earlier QSO at When (UTC day serial) still makes a dupe at Now:
// always with DupeAfter 0, else for DupeAfter minutes.
bool DupeWithin(int DupeAfter, double Now, double When)
{
  return DupeAfter <= 0 || DupeAfter / 1440.0 > Now - When;
}

// A dupe scores no points and no multiplier: every value gets a leading "-".
void ScoreAsDupe(int& Points, QStringList& Mults)
{
  Points = 0;
  for (QString& line : Mults) {
    line.prepend(QLatin1Char('-'));
  }
}

}  // namespace

TContestMain* RunningContest()
{
  return Running.load();
}

void SetRunningContest(TContestMain* Contest)
{
  Running.store(Contest);
}

TDupeCheck CheckDupe(TSqlConnection& Connection, const QString& Log, const QString& Call, const QString& Band,
                     const QString& Mode, int DupeAfter, double Now)
{
  TSqlStatement query =
      Connection.Prepare(QStringLiteral("SELECT DateQSO, TimeQSO, BandADIF, Mode, ContestNrReceive FROM ") +
                         QuoteSqlName(Log) + QStringLiteral(" WHERE Call = ?1 ORDER BY DateQSO, TimeQSO"));
  query.Bind(1, Call);
  struct TRow {
    double When;
    QString Band, Mode;
  };
  std::vector<TRow> rows;
  TDupeCheck found;
  while (query.Step()) {
    rows.push_back({query.ColumnDouble(0) + query.ColumnDouble(1), query.ColumnText(2), query.ColumnText(3)});
    found.LastReceived = query.ColumnText(4);
  }
  for (auto row = rows.rbegin(); row != rows.rend() && !found.Dupe; ++row) {
    if (row->Band == Band && row->Mode == Mode) {
      found.Dupe = DupeWithin(DupeAfter, Now, row->When);
    }
  }
  return found;
}

QString ReplaceLastNr(const QString& Text, const QString& LastReceived)
{
  if (!Text.contains(LastNr)) {
    return Text;
  }
  if (!LastReceived.isEmpty()) {
    return LastReceived;
  }
  return QString(Text).remove(LastNr).trimmed();
}

QString ApplyCutNumbers(const QString& Text, const TCutNumbers& Cut)
{
  QString text = Text;
  if (!Cut.SendLeadingZero) {
    int zeros = 0;
    while (zeros < text.size() && text[zeros] == QLatin1Char('0')) {
      ++zeros;
    }
    text.remove(0, zeros);
  }
  text = CutNumberRule(text, QLatin1Char('1'), Cut.Send1As == 1, QStringLiteral("A"));
  text = CutNumberRule(text, QLatin1Char('9'), Cut.Send9As == 1, QStringLiteral("N"));
  if (Cut.Send0As == 1 || Cut.Send0As == 2) {
    text.replace(QLatin1Char('0'), Cut.Send0As == 1 ? QStringLiteral("O") : QStringLiteral("T"));
  }
  return text;
}

QString ReceivedForCheckCode(int Code, const QString& Rcv1, const QString& Rcv2, bool TwoParts)
{
  if (!TwoParts) {
    return Code == 0 ? Rcv1 : QString();
  }
  switch (Code) {
    case 0:
      return Rcv1 + QLatin1Char('\n') + Rcv2;
    case 1:
      return QLatin1Char('\n') + Rcv2;
    case 2:
      return Rcv1;
    default:
      return QString();
  }
}

QString ErrorStatusText(const QString& Call)
{
  return !Call.isEmpty() && !IsValidCall(Call, QString()) ? QStringLiteral("Error Call")
                                                          : QStringLiteral("Error Band/Mode");
}

QString RefusedExchangeText(int Code, const QString& Caption1, const QString& Caption2, bool TwoParts)
{
  QStringList refused;
  if (!TwoParts || Code != 2) {
    refused << Caption1;
  }
  if (TwoParts && Code != 1) {
    refused << Caption2;
  }
  return QStringLiteral("Error ") + refused.join(QLatin1Char('/'));
}

QString StatusPanelText(quint32 Status, const QStringList& Mults)
{
  QString text;
  if (Status == ccsTwoNewMults) {
    text = QStringLiteral("New Double Mult: ");
  } else if (Status == ccsOneNewMult) {
    text = QStringLiteral("New Mult: ");
  } else {
    return Status == ccsNoNewMult ? QStringLiteral("New call") : QString();
  }
  for (const QString& line : Mults) {
    if (!line.startsWith(QLatin1Char('-'))) {
      text += QLatin1Char(' ') + line;
    }
  }
  return text;
}

TQSOMults RecordQSOMults(const QStringList& Mults, const QString& Band, const QString& Mode, bool Record)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  TQSOMults result;
  result.Flags.assign(ContestCfg().Mults.size(), 0);
  for (int i = 0; i < Mults.size(); ++i) {
    const QString& line = Mults[i];
    const bool candidate = !line.isEmpty() && !line.startsWith(QLatin1Char('-'));
    if (candidate && (Record ? AddWkdMult(line, i, Band, Mode) : IsNewMult(line, i, Band, Mode))) {
      if (size_t(i) < result.Flags.size()) {
        result.Flags[size_t(i)] = 1;
      }
      result.ContestMults += QLatin1Char('/') + line;
    } else {
      result.ContestMults += QStringLiteral("/-");
    }
  }
  result.ContestMults.remove(0, 1);
  return result;
}

TContestMain::TContestMain(TContestSession& Session) : FSession(Session) {}

void TContestMain::RefreshLogLocation()
{
  TLogDataModule* module = FSession.Log().Module();
  QString log = FSession.Log().SearchLog();
  if (log.isEmpty() && module != nullptr) {
    log = module->LogName();
  }
  std::lock_guard<std::mutex> guard(FLocationLock);
  FLogFile = module != nullptr ? module->LogConnection.FileName() : QString();
  FSearchLog = log;
}

bool TContestMain::DupeOf(const QString& Call, const QString& Band, const QString& Mode, TDupeCheck& Found)
{
  const double now = TruncToMinute(DateTimeToSerial(NowUTC()));
  if (IsMainThread()) {
    // The operator may have switched logs since the last check.
    RefreshLogLocation();
  }
  QString file;
  QString log;
  {
    std::lock_guard<std::mutex> guard(FLocationLock);
    file = FLogFile;
    log = FSearchLog;
  }
  TLogDataModule* module = IsMainThread() ? FSession.Log().Module() : nullptr;
  TSqlConnection own;
  TSqlConnection* connection = module != nullptr ? &module->LogConnection : &own;
  QString error;
  if (module == nullptr && (file.isEmpty() || !own.Open(file, somExisting, &error))) {
    // A worker that cannot reach the log gives no verdict; the reason is
    // written once, not for every spot.
    if (!FWorkerFailureLogged.exchange(true)) {
      WriteProgramLog(QStringLiteral("Contest dupe check: can not open the log database \"%1\": %2").arg(file, error));
    }
    return false;
  }
  if (log.isEmpty() || !connection->IsOpen()) {
    return false;
  }
  try {
    Found = CheckDupe(*connection, log, Call, Band, Mode, FSession.DupeAfter(), now);
    return true;
  } catch (const TSqlError& e) {
    if (!FWorkerFailureLogged.exchange(true)) {
      WriteProgramLog(QStringLiteral("Contest dupe check failed: ") + e.Text());
    }
    return false;
  }
}

quint32 TContestMain::GetCountryStatusContest(const QString& Call, const QString& Band, const QString& Mode,
                                              QStringList& Mults, int& Points, QString& NrReceive)
{
  Mults.clear();
  Points = 0;
  NrReceive.clear();
  if (Call.isEmpty() || Band.isEmpty() || Mode.isEmpty() || !IsValidCall(Call, QString())) {
    return ccsErrorBandMode;
  }
  TDupeCheck found;
  const bool known = DupeOf(Call, Band, Mode, found);
  QString multInfo;
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    if (!ContestOpened) {
      return ccsErrorBandMode;
    }
    Points = FSession.Plugin().PluginGetFrom_Call(Call, Band, Mode, true, NrReceive, multInfo);
  }
  NrReceive = ReplaceLastNr(NrReceive, found.LastReceived);
  for (const QString& line : PluginListLines(multInfo)) {
    Mults << ReplaceLastNr(line, found.LastReceived);
  }
  if (!known) {
    return ccsUnknown;
  }
  if (found.Dupe) {
    ScoreAsDupe(Points, Mults);
    return ccsDupe;
  }
  return GetCallStatus(Call, Band, Mults, Mode);
}

quint32 TContestMain::GetCallStatus(const QString&, const QString& Band, QStringList& Mults, const QString& Mode)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  const QString band = ContestCfg().CheckBand(Band);
  const QString mode = ContestCfg().CheckMode(Mode);
  if (band.isEmpty() || mode.isEmpty()) {
    return ccsErrorBandMode;
  }
  int newKinds = 0;
  for (int i = 0; i < Mults.size(); ++i) {
    if (IsNewMult(Mults[i], i, band, mode)) {
      ++newKinds;
    } else {
      Mults[i].prepend(QLatin1Char('-'));
    }
  }
  // Two or more new kinds are all a double.
  return newKinds == 0 ? ccsNoNewMult : newKinds == 1 ? ccsOneNewMult : ccsTwoNewMults;
}

QString TContestMain::BuildSentExchange(const QString& Call, const QString& Band, const QString& Mode, bool Lock)
{
  std::unique_lock<std::recursive_mutex> guard(ContestLock(), std::defer_lock);
  if (Lock) {
    guard.lock();
  }
  const QString number = QString::number(FSession.QSONumber());
  const QString user = QString(ContestCfg().UserExchange).replace(QLatin1Char('#'), number);
  TQZIniFile* setup = FSession.ContestSetupFile();
  if (setup != nullptr && setup->ReadBool(StationSection, QStringLiteral("UseUserExchange"), false)) {
    return user;
  }
  QString text = FSession.Plugin().Loaded() ? FSession.Plugin().BuildSentExchange(Call, Band, Mode, false) : QString();
  text.replace(QStringLiteral("<NUMBER_QSO>"), QString::asprintf("%.*d", 3, FSession.QSONumber()));
  text.replace(QStringLiteral("<USER_EXCHANGE>"), user);
  static const std::pair<const char*, const char*> stationKeys[] = {{"<WAZ_ZONE>", "WAZ"},
                                                                    {"<ITU_ZONE>", "ITU"},
                                                                    {"<WW_LOC>", "WWLoc"},
                                                                    {"<STATE>", "State"},
                                                                    {"<COUNTY>", "County"}};
  for (const auto& [tag, key] : stationKeys) {
    const QString value = setup != nullptr ? setup->ReadString(StationSection, QLatin1String(key), {}) : QString();
    text.replace(QLatin1String(tag), value);
  }
  return text.isEmpty() ? user : text;
}

QString TContestMain::SetNumberFormat(const QString& Text, const QString& Mode) const
{
  TQZIniFile* setup = FSession.ContestSetupFile();
  if (Mode != QLatin1String("CW") || setup == nullptr) {
    return Text;
  }
  TCutNumbers cut;
  cut.SendLeadingZero = setup->ReadBool(SetupSection, QStringLiteral("SendLeadingZero"), true);
  cut.Send1As = setup->ReadInteger(SetupSection, QStringLiteral("Send1As"), 0);
  cut.Send9As = setup->ReadInteger(SetupSection, QStringLiteral("Send9As"), 0);
  cut.Send0As = setup->ReadInteger(SetupSection, QStringLiteral("Send0As"), 0);
  return ApplyCutNumbers(Text, cut);
}

void TContestMain::SaveTables()
{
  const QString folder = FSession.ConfigurationFolder();
  ContestCfg().SaveMults(folder);
  if (!FSession.DataModule().SaveScoreTable()) {
    WriteProgramLog(QStringLiteral("Can not save the contest score table in ") + folder);
  }
}

qint64 TContestMain::AppendQSOInLog(const TContestQSO& QSO, const QStringList& Mults, int Points, QString& Error)
{
  TLogDataModule* module = FSession.Log().Module();
  TQSOSave* save = FSession.Log().Save();
  if (module == nullptr || save == nullptr || module->LogName().isEmpty()) {
    Error = QStringLiteral("No log is open: the QSO with %1 was not logged.").arg(QSO.Call);
    return 0;
  }
  // The status may have been computed from the received exchange alone, so
  // the dupe rule is applied again here: a dupe is logged with no points and
  // no multiplier, as a recalculation scores it.
  QStringList mults = Mults;
  int points = Points;
  TDupeCheck found;
  if (DupeOf(QSO.Call, QSO.TxBand, QSO.Mode, found) && found.Dupe) {
    ScoreAsDupe(points, mults);
  }
  TLogRecord values;
  TNewQSOSource source;
  source.TxFreqHz = QSO.TxFreqHz;
  source.RxFreqHz = QSO.RxFreqHz;
  source.Mode = QSO.Mode;
  TQSOSave::LogDataSetNewRecord(values, source);
  At(values, "Call") = QSO.Call;
  At(values, "BandADIF") = QSO.TxBand;
  At(values, "Freq") = QSO.TxFreqHz / 1000000;
  At(values, "BandADIF_Rx") = QSO.RxBand;
  At(values, "Freq_Rx") = QSO.RxFreqHz / 1000000;
  At(values, "Mode") = QSO.Mode;
  At(values, "RSTR") = QSO.RSTR;
  At(values, "RSTS") = QSO.RSTS;
  At(values, "ContestName") = ContestCfg().ContestName;
  At(values, "ContestNrSend") = QSO.Sent;
  At(values, "ContestNrReceive") = QSO.Received;
  At(values, "Info") = QSO.Note;
  // The values are recorded in the worked tables only once the QSO is in
  // the log.
  At(values, "ContestMults") = RecordQSOMults(mults, QSO.TxBand, QSO.Mode, false).ContestMults;
  At(values, "ContestPoints") = points;
  qint64 key = 0;
  try {
    key = save->PostQSO(values, true);
  } catch (const TSqlError& e) {
    Error = TextWithCause(QStringLiteral("The QSO with %1 was not logged.").arg(QSO.Call), e);
    return 0;
  }
  const TQSOMults recorded = RecordQSOMults(mults, QSO.TxBand, QSO.Mode, true);
  FSession.DataModule().AddToScoreTable(QSO.TxBand, QSO.Mode, recorded.Flags, points);
  SaveTables();
  FSessionQSOs.push_back(key);
  FSession.SetQSONumber(FSession.QSONumber() + 1);
  return key;
}

qint64 TContestMain::LastSessionQSO() const
{
  return FSessionQSOs.empty() ? 0 : FSessionQSOs.back();
}

bool TContestMain::DeleteLastSessionQSO(QString& Error)
{
  TQSOSave* save = FSession.Log().Save();
  const qint64 key = LastSessionQSO();
  if (save == nullptr || key == 0) {
    Error = QStringLiteral("No QSO logged in this contest window to delete.");
    return false;
  }
  try {
    if (!save->DeleteQSO(key)) {
      Error = QStringLiteral("The last QSO of this contest window is no longer in the log.");
      FSessionQSOs.pop_back();
      return false;
    }
  } catch (const TSqlError& e) {
    Error = TextWithCause(QStringLiteral("The QSO could not be deleted."), e);
    return false;
  }
  FSessionQSOs.pop_back();
  return true;
}

std::vector<TContestMain::TRecalcRow> TContestMain::ReadRecalcRows(TSqlConnection& Connection, const QString& Log,
                                                                   const TDatePeriod& Period)
{
  TSqlStatement query = Connection.Prepare(
      QStringLiteral("SELECT KeyField, Call, BandADIF, Mode, ContestName, ContestNrReceive, DateQSO, TimeQSO FROM ") +
      QuoteSqlName(Log) + Period.AddDatePeriodSQL(QStringLiteral("WHERE"), QStringLiteral("Contest")) +
      QStringLiteral(" ORDER BY DateQSO, TimeQSO, KeyField"));
  Period.SetDatePeriodParameters(query, QStringLiteral("Contest"));
  std::vector<TRecalcRow> rows;
  while (query.Step()) {
    rows.push_back({query.ColumnInt64(0), query.ColumnText(1), query.ColumnText(2), query.ColumnText(3),
                    query.ColumnText(4), query.ColumnText(5), query.ColumnDouble(6) + query.ColumnDouble(7)});
  }
  return rows;
}

void TContestMain::RecalculateRow(const TRecalcRow& Row, bool Dupe, int& Points, QString& ContestMults,
                                  std::vector<int>& Flags)
{
  const QString received = QString(Row.Received).replace(QLatin1Char(' '), QLatin1Char('\n'));
  QString multInfo;
  if (Row.ContestName != ContestCfg().ContestName || received.isEmpty()) {
    QString expected;
    Points = FSession.Plugin().PluginGetFrom_Call(Row.Call, Row.Band, Row.Mode, true, expected, multInfo);
    multInfo = ReplaceLastNr(multInfo, QString());
  } else {
    Points = FSession.Plugin().PluginGetFrom_Call_Nr(Row.Call, received, Row.Band, Row.Mode, true, multInfo);
  }
  QStringList lines = PluginListLines(multInfo);
  if (Dupe) {
    ScoreAsDupe(Points, lines);
  }
  const TQSOMults mults = RecordQSOMults(lines, Row.Band, Row.Mode, true);
  ContestMults = mults.ContestMults;
  Flags = mults.Flags;
}

bool TContestMain::RecalculateContest(const TRecalcProgress& Progress, QString& Error)
{
  TLogDataModule* module = FSession.Log().Module();
  if (module == nullptr || !module->LogConnection.IsOpen() || !ContestOpened) {
    Error = QStringLiteral("No contest and log are open to recalculate.");
    return false;
  }
  QStringList logs = FSession.Log().RecalculateLogs();
  if (logs.isEmpty()) {
    logs << module->LogName();
  }
  const TDatePeriod period = FSession.Log().RecalculatePeriod();
  TContestTablesSnapshot snapshot(FSession.DataModule());
  try {
    TSqlTransaction transaction(module->LogConnection);
    {
      std::lock_guard<std::recursive_mutex> guard(ContestLock());
      for (const auto& table : ContestCfg().WkdMults) {
        table->EmptyTable();
      }
      FSession.DataModule().RemakeScoreTable();
    }
    for (const QString& log : logs) {
      const std::vector<TRecalcRow> rows = ReadRecalcRows(module->LogConnection, log, period);
      TSqlStatement update;
      if (log == module->LogName()) {
        update = module->LogConnection.Prepare(QStringLiteral("UPDATE ") + QuoteSqlName(log) +
                                               QStringLiteral(" SET ContestMults = ?1, ContestPoints = ?2"
                                                              " WHERE KeyField = ?3"));
      }
      // The last QSO of each call, band and mode in this log, for the dupe
      // rule of the contest window.
      QHash<QString, double> lastQSO;
      for (size_t i = 0; i < rows.size(); ++i) {
        const QString key = rows[i].Call + QLatin1Char('\n') + rows[i].Band + QLatin1Char('\n') + rows[i].Mode;
        const auto last = lastQSO.constFind(key);
        const bool dupe = last != lastQSO.constEnd() && DupeWithin(FSession.DupeAfter(), rows[i].When, *last);
        lastQSO.insert(key, rows[i].When);
        int points = 0;
        QString contestMults;
        std::vector<int> flags;
        RecalculateRow(rows[i], dupe, points, contestMults, flags);
        if (update.IsValid()) {
          update.Bind(1, contestMults);
          update.Bind(2, points);
          update.Bind(3, rows[i].KeyField);
          update.Execute();
          update.Reset();
        }
        FSession.DataModule().AddToScoreTable(rows[i].Band, rows[i].Mode, flags, points);
        if (Progress && !Progress(int(i) + 1, int(rows.size()))) {
          break;
        }
      }
    }
    transaction.Commit();
  } catch (const TSqlError& e) {
    snapshot.Restore();
    SaveTables();
    Error = TextWithCause(QStringLiteral("The contest could not be recalculated; log and results are unchanged."), e);
    return false;
  }
  SaveTables();
  return true;
}
