#include "ui/LogGridCommands.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/UTCTime.h"
#include "logstore/ADIFWriter.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogFilterSort.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogRows.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "platform/StoredPath.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cmath>
#include <utility>
#include <vector>

namespace {

const QString SelectedWhere = QStringLiteral(" WHERE SelectField <> 0");
const QString PrintQueueField = QStringLiteral("PrintQueue");
const QString PhotoField = QStringLiteral("Photo");
// Rows read at a time by the commands that walk many QSOs.
constexpr int cRowsPerRead = 256;

QString LogTable(const TLogDataModule& Module)
{
  if (Module.LogName().isEmpty()) {
    throw TSqlError(QStringLiteral("No log is open"), 0);
  }
  return QuoteSqlName(Module.LogName());
}

void CheckField(const QString& FieldName)
{
  if (GetFieldTagIndex(FieldName) < 1) {
    throw TSqlError(QStringLiteral("Unknown log field ") + FieldName, 0);
  }
}

// "a = :v0, b = :v1" for the fields, each checked against the field model.
QString SetClause(const TFieldValues& Fields)
{
  QStringList parts;
  for (size_t i = 0; i < Fields.size(); ++i) {
    CheckField(Fields[i].first);
    parts << QuoteSqlName(Fields[i].first) + QStringLiteral(" = :v") + QString::number(i);
  }
  return parts.join(QStringLiteral(", "));
}

// The value as stored in a column of the field: texts cut to its size.
QVariant StoredValue(const QString& FieldName, const QVariant& Value)
{
  const TFieldType type = GetFieldTagDataType(FieldName);
  if (type == ftString && Value.isValid() && !Value.isNull()) {
    return CutTextToFieldSize(GetFieldTagSize(FieldName), Value.toString());
  }
  return FilterParamValue(type, Value);
}

void BindValues(TSqlStatement& Statement, const TFieldValues& Fields)
{
  for (size_t i = 0; i < Fields.size(); ++i) {
    Statement.Bind(QStringLiteral(":v") + QString::number(i), StoredValue(Fields[i].first, Fields[i].second));
  }
}

// Runs one statement (binding its values by Bind) in its own transaction;
// the rows changed.
template <typename TBinder>
int RunChange(TLogDataModule& Module, const QString& Sql, TBinder Bind)
{
  TSqlConnection& connection = Module.LogConnection;
  TSqlTransaction transaction(connection);
  TSqlStatement statement = connection.Prepare(Sql);
  Bind(statement);
  statement.Execute();
  const int changed = connection.Changes();
  transaction.Commit();
  return changed;
}

// One UPDATE of Fields with the condition Where.
template <typename TBinder>
int RunUpdate(TLogDataModule& Module, const TFieldValues& Fields, const QString& Where, TBinder Bind)
{
  const QString sql =
      QStringLiteral("UPDATE ") + LogTable(Module) + QStringLiteral(" SET ") + SetClause(Fields) + Where;
  return RunChange(Module, sql, [&Fields, &Bind](TSqlStatement& Statement) {
    BindValues(Statement, Fields);
    Bind(Statement);
  });
}

void BindNothing(TSqlStatement&) {}

void BindKey(TSqlStatement& Statement, qint64 KeyField)
{
  Statement.Bind(QStringLiteral(":Key"), KeyField);
}

// The text FieldValue as a value of the field's type (QuoteStr: text).
QVariant ValueFromText(const QString& FieldName, const QString& FieldValue, bool QuoteStr)
{
  if (QuoteStr) {
    return FieldValue;
  }
  switch (GetFieldTagDataType(FieldName)) {
    case ftBoolean:
      return FieldValue.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    case ftDate:
    case ftTime:
    case ftFloat:
      return FieldValue.isEmpty() ? QVariant() : QVariant(FieldValue.toDouble());
    case ftInteger:
      return FieldValue.isEmpty() ? QVariant() : QVariant(FieldValue.toLongLong());
    default:
      return FieldValue;
  }
}

// The ORDER BY text of the log's sort, without the picture-sort condition
// (the commands below choose their QSOs themselves).
QString OrderByText(TLogDataModule& Module)
{
  const TLogFilter none;
  const QString sort = Module.Sort.GetSortString(none);
  const int at = int(sort.indexOf(QStringLiteral(" ORDER BY ")));
  return at < 0 ? sort : sort.mid(at);
}

// Walks the rows of the active log that pass Choice in the log's sort
// order, a page at a time, with the number walked and the total; Row
// returns false to stop. False when stopped.
using TRowWalker = std::function<bool(const TLogRecord& Row, int Done, int Total)>;
bool WalkRows(TLogDataModule& Module, const TLogFilter& Choice, const TRowWalker& Row)
{
  TLogRows rows;
  rows.Open(Module.LogConnection, Module.LogName(), Choice.GetTotalFilterString() + OrderByText(Module), Choice);
  const int total = rows.RecordCount();
  int walked = 0;
  for (int first = 0; first < total; first += cRowsPerRead) {
    for (const TLogRecord& record : rows.FetchRows(first, cRowsPerRead)) {
      if (!Row(record, ++walked, total)) {
        return false;
      }
    }
  }
  return true;
}

TLogFilter PrintQueueFilter(const QString& State)
{
  TLogFilter filter;
  filter.MainFilter.FilterStr = QStringLiteral("PrintQueue = :PrintState");
  filter.MainFilter.Params = {TFilterParamData(QStringLiteral("PrintState"), ftString, State)};
  return filter;
}

bool WriteWholeFile(const QString& FileName, const QByteArray& Text)
{
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QSaveFile file(FileName);
  if (file.open(QIODevice::WriteOnly) && file.write(Text) == Text.size() && file.commit()) {
    return true;
  }
  MSG(QStringLiteral("Can not create file:\r\n") + FileName, QStringLiteral("Error create file!"), mbOK | mbIconError);
  return false;
}

// A field value as the target log of a copy gets it.
QVariant CopiedValue(int Index, const QVariant& Value)
{
  if (!Value.isValid() || Value.isNull()) {
    return QVariant();
  }
  const TFieldTag& tag = FieldTags[size_t(Index)];
  if (tag.FieldName == QLatin1String("TimeQSO")) {
    const double minute = TruncToMinute(Value.toDouble());
    return minute - std::floor(minute);
  }
  if (tag.DataType == ftDate) {
    // Day 1 is 31 December 1899: dates up to it are no dates of a QSO.
    return Value.toDouble() > 1.0 ? Value : QVariant();
  }
  return FilterParamValue(tag.DataType, Value);
}

// "INSERT INTO log(Call, ...) VALUES(:Call, ...)" over every field but
// KeyField; the target's counter numbers the copies.
QString CopyInsertText(const QString& LogName)
{
  QStringList names;
  QStringList params;
  for (int i = 1; i < FieldTagCount; ++i) {
    names << QuoteSqlName(FieldTags[size_t(i)].FieldName);
    params << QStringLiteral(":f") + QString::number(i);
  }
  return QStringLiteral("INSERT INTO ") + QuoteSqlName(LogName) + QStringLiteral("(") + names.join(QLatin1Char(',')) +
         QStringLiteral(") VALUES(") + params.join(QLatin1Char(',')) + QStringLiteral(")");
}

// The QSL fields a confirmation setting stands for, in the order of
// TQSLStatusSettings::Received.
const char* const ReceivedFields[16] = {"QSLR",   "LoTWR",  "eQSLR",  "ClublogR", "HamlogR", "QSOVerified",
                                        "User11", "User12", "User13", "User14",   "User15",  "User16",
                                        "User17", "User18", "User19", "User20"};

void ReportMissingProgram(const QString& Program)
{
  MSG(QStringLiteral("Can not find file to run:\r\n") + Program, QStringLiteral("Error!"), mbOK | mbIconError);
}

// Appends Value to the field's text in every selected QSO. Each new text
// is cut to the field's size by the cut of every stored text, which never
// splits a character (SQL's substr would count characters, not the text's
// units). The texts are read first and written after, in one transaction.
int AppendToSelectedField(TLogDataModule& Module, const QString& FieldName, const QString& Value)
{
  TSqlConnection& connection = Module.LogConnection;
  TSqlTransaction transaction(connection);
  const QString field = QuoteSqlName(FieldName);
  std::vector<std::pair<qint64, QVariant>> texts;
  TSqlStatement rows = connection.Prepare(QStringLiteral("SELECT KeyField, ") + field + QStringLiteral(" FROM ") +
                                          LogTable(Module) + SelectedWhere);
  while (rows.Step()) {
    texts.emplace_back(rows.ColumnInt64(0), StoredValue(FieldName, rows.ColumnText(1) + Value));
  }
  TSqlStatement update = connection.Prepare(QStringLiteral("UPDATE ") + LogTable(Module) + QStringLiteral(" SET ") +
                                            field + QStringLiteral(" = :Value WHERE KeyField = :Key"));
  int changed = 0;
  for (const auto& [key, text] : texts) {
    update.Bind(QStringLiteral(":Value"), text);
    BindKey(update, key);
    update.Execute();
    changed += connection.Changes();
    update.Reset();
  }
  transaction.Commit();
  return changed;
}

}  // namespace

void SetQSOFields(TLogDataModule& Module, qint64 KeyField, const TFieldValues& Fields)
{
  RunUpdate(Module, Fields, QStringLiteral(" WHERE KeyField = :Key"),
            [KeyField](TSqlStatement& Statement) { BindKey(Statement, KeyField); });
}

int SetSelectedQSOFields(TLogDataModule& Module, const TFieldValues& Fields)
{
  return RunUpdate(Module, Fields, SelectedWhere, BindNothing);
}

int UpdateSelectedField(TLogDataModule& Module, const QString& FieldName, const QString& FieldValue, bool AddValue,
                        bool QuoteStr)
{
  if (!AddValue) {
    return SetSelectedQSOFields(Module, {{FieldName, ValueFromText(FieldName, FieldValue, QuoteStr)}});
  }
  CheckField(FieldName);
  return AppendToSelectedField(Module, FieldName, FieldValue);
}

int SetAllSelected(TLogDataModule& Module, bool Value)
{
  const TLogFilter& filter = Module.Filter;
  return RunUpdate(Module, {{QStringLiteral("SelectField"), Value}}, filter.GetTotalFilterString(),
                   [&filter](TSqlStatement& Statement) { BindFilterParams(Statement, filter); });
}

int SetQSLForCall(TLogDataModule& Module, const QString& Call)
{
  return RunUpdate(Module, {{QStringLiteral("QSLR"), true}, {QStringLiteral("QSLS"), true}},
                   QStringLiteral(" WHERE Call = :Call"),
                   [&Call](TSqlStatement& Statement) { Statement.Bind(QStringLiteral(":Call"), Call); });
}

int SetPrintedQSLAsSent(TLogDataModule& Module, double Today)
{
  return RunUpdate(Module,
                   {{QStringLiteral("QSLS"), true},
                    {QStringLiteral("QSLS_Date"), Today},
                    {PrintQueueField, QString(QLatin1String(""))}},
                   QStringLiteral(" WHERE PrintQueue = 'P'"), BindNothing);
}

TSelectedFieldFollowUp SelectedFieldFollowUp(const QString& FieldName, const TQSLStatusSettings& QSLStatus)
{
  if (FieldName == QLatin1String("Call")) {
    return sffCallData;
  }
  if (FieldName == QLatin1String("Mode") || FieldName == QLatin1String("Country")) {
    return sffCountryStatistic;
  }
  for (size_t i = 0; i < QSLStatus.Received.size(); ++i) {
    if (QSLStatus.Received[i] && FieldName == QLatin1String(ReceivedFields[i])) {
      return sffCountryStatistic;
    }
  }
  return sffNone;
}

QString LegendOfItemName(const QString& ObjectName)
{
  if (ObjectName.contains(QLatin1String("Buro"))) {
    return QStringLiteral("Buro");
  }
  if (ObjectName.contains(QLatin1String("Direct"))) {
    return QStringLiteral("Direct");
  }
  return QString();
}

QStringList SelectedCalls(TLogDataModule& Module)
{
  TSqlStatement statement = Module.LogConnection.Prepare(QStringLiteral("SELECT Call FROM ") + LogTable(Module) +
                                                         SelectedWhere + QStringLiteral(" ORDER BY Call"));
  QStringList calls;
  while (statement.Step()) {
    calls << statement.ColumnText(0);
  }
  return calls;
}

int CountSelectedQSO(TLogDataModule& Module)
{
  return Module.LogConnection.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + LogTable(Module) + SelectedWhere)
      .toInt();
}

int QSLCardCount(const QStringList& SortedCalls, int QSOOnQSL)
{
  int cards = 0;
  int onCard = 1;
  QString call;
  for (const QString& next : SortedCalls) {
    // A new call, or a full card, starts the next card.
    if (cards == 0 || next != call || onCard >= QSOOnQSL) {
      ++cards;
      call = next;
      onCard = 1;
    } else {
      ++onCard;
    }
  }
  return cards;
}

QString SelectedStatusText(bool ShowSelected, bool ShowQSLCount, int Selected, int QSLCount)
{
  QString text;
  if (ShowSelected) {
    text = QStringLiteral("Selected ") + QString::number(Selected) + QStringLiteral(" QSOs");
  }
  if (ShowQSLCount) {
    text +=
        (text.isEmpty() ? QStringLiteral("QSL Count: ") : QStringLiteral(" / QSL Count: ")) + QString::number(QSLCount);
  }
  return text;
}

TLogFilter DeleteDialogFilter(bool Selected, qint64 CurrentKey)
{
  TLogFilter filter;
  if (Selected) {
    filter.MainFilter.FilterStr = QStringLiteral("SelectField <> 0");
  } else {
    filter.MainFilter.FilterStr = QStringLiteral("KeyField = :DeleteKey");
    filter.MainFilter.Params = {TFilterParamData(QStringLiteral("DeleteKey"), ftInteger, CurrentKey)};
  }
  return filter;
}

bool ExportPrintQueueToADIF(TLogDataModule& Module, const QString& FileName, const TGridProgress& Progress)
{
  LogTable(Module);
  // The queue is read, written and marked printed under one write lock, so
  // only the QSOs that went into the file become "P".
  TSqlTransaction transaction(Module.LogConnection);
  const TLogFilter queued = PrintQueueFilter(QStringLiteral("Q"));
  QByteArray text;
  GetADIFHeader(text);
  text += "\r\n";
  TADIFWriter writer;
  const bool complete = WalkRows(Module, queued, [&](const TLogRecord& Row, int Done, int Total) {
    if (writer.AppendADIFRecord(Row, adifExportInternal, text)) {
      text += "\r\n";
    }
    return !Progress || Progress(Done, Total);
  });
  if (!complete) {
    return false;
  }
  if (!WriteWholeFile(FileName, text)) {
    // The log is let go before the operator reads the message.
    transaction.Rollback();
    MSG(QStringLiteral("Can not create file:\r\n") + FileName, QStringLiteral("Error create file!"),
        mbOK | mbIconError);
    return false;
  }
  TSqlStatement printed =
      Module.LogConnection.Prepare(QStringLiteral("UPDATE ") + LogTable(Module) +
                                   QStringLiteral(" SET PrintQueue = 'P'") + queued.GetTotalFilterString());
  BindFilterParams(printed, queued);
  printed.Execute();
  transaction.Commit();
  return true;
}

TLabelSetup ReadLabelSetup(const TQZIniFile* Settings, const QString& DataFolder)
{
  const QString section = QStringLiteral("LabelSetup");
  const QString form = DataFolder + QStringLiteral("/Labels/QSL_form.lxq");
  // The label program is one of the programs beside this one.
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/QSLPrintQZ");
  TLabelSetup setup;
  setup.QSLForm =
      NativeStoredPath(Settings ? Settings->ReadString(section, QStringLiteral("QSLForm"), form) : form, DataFolder);
  setup.QSLPrintQZPath = NativeStoredPath(
      Settings ? Settings->ReadString(section, QStringLiteral("QSLPrintQZPath"), program) : program, DataFolder);
  return setup;
}

QString PrintQueueFileName(const QString& DataFolder)
{
  return DataFolder + QStringLiteral("/Temp/TmpPrint.adi");
}

bool SendPrintQueueToQSLPrintQZ(TLogDataModule& Module, const TGridProgress& Progress)
{
  const TLabelSetup setup = ReadLabelSetup(Module.MainSettings(), Module.DataFolder());
  if (!QFileInfo(setup.QSLForm).isFile()) {
    MSG(QStringLiteral("File not found:\r\n") + setup.QSLForm + QStringLiteral("\r\nGoto setup and check file name!"),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  // A missing program is found before the queue is marked printed.
  if (!QFileInfo(setup.QSLPrintQZPath).isFile()) {
    ReportMissingProgram(setup.QSLPrintQZPath);
    return false;
  }
  const QString adif = PrintQueueFileName(Module.DataFolder());
  QFile::remove(adif);
  if (!ExportPrintQueueToADIF(Module, adif, Progress)) {
    return false;
  }
  return StartLabelProgram(setup.QSLPrintQZPath, setup.QSLForm, QFileInfo(adif).absoluteFilePath());
}

bool StartLabelProgram(const QString& Program, const QString& FormFile, const QString& AdifFile)
{
  if (!QFileInfo(Program).isFile()) {
    ReportMissingProgram(Program);
    return false;
  }
  // An argument list, never a shell line: the two paths reach the program
  // as they are, whatever blanks, quotes or ";" they hold.
  if (!QProcess::startDetached(Program, {FormFile, AdifFile})) {
    MSG(QStringLiteral("Unable to run ") + Program, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

int CopyQSOsToLog(TLogDataModule& Module, const TLogFilter& Choice, const QString& DatabaseFile, const QString& LogName,
                  const TGridProgress& Progress)
{
  if (!IsValidSqlName(LogName)) {
    MSG(QStringLiteral("Wrong log name: ") + LogName, QStringLiteral("Error!"), mbOK | mbIconError);
    return -1;
  }
  std::unique_ptr<TSqlConnection> target = CreateADOConnection(DatabaseFile);
  if (!target) {
    return -1;
  }
  int copied = 0;
  try {
    LogTable(Module);
    TSqlTransaction transaction(*target);
    TSqlStatement insert = target->Prepare(CopyInsertText(LogName));
    WalkRows(Module, Choice, [&](const TLogRecord& Row, int Done, int Total) {
      for (int i = 1; i < FieldTagCount; ++i) {
        insert.Bind(QStringLiteral(":f") + QString::number(i), CopiedValue(i, Row[size_t(i)]));
      }
      insert.Execute();
      insert.Reset();
      copied = Done;
      return !Progress || Progress(Done, Total);
    });
    transaction.Commit();
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("Error copying QSOs to ") + DatabaseFile + QStringLiteral(" - ") + LogName +
            QStringLiteral(":\r\n") + E.Text(),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return -1;
  }
  return copied;
}

bool QSOHasFile(TLogDataModule& Module, qint64 KeyField)
{
  TSqlStatement statement = Module.LogConnection.Prepare(QStringLiteral("SELECT length(Photo) FROM ") +
                                                         LogTable(Module) + QStringLiteral(" WHERE KeyField = :Key"));
  BindKey(statement, KeyField);
  return statement.Step() && statement.ColumnInt64(0) > 0;
}

bool LoadFileForQSO(TLogDataModule& Module, qint64 KeyField, const QString& FileName)
{
  QByteArray bytes;
  if (!LoadFileToBlob(bytes, FileName)) {
    return false;
  }
  RunChange(Module,
            QStringLiteral("UPDATE ") + LogTable(Module) + QStringLiteral(" SET Photo = :Photo WHERE KeyField = :Key"),
            [&bytes, KeyField](TSqlStatement& Statement) {
              Statement.Bind(QStringLiteral(":Photo"), bytes);
              BindKey(Statement, KeyField);
            });
  return true;
}

bool SaveFileFromQSO(TLogDataModule& Module, qint64 KeyField, const QString& FileName)
{
  TSqlStatement statement = Module.LogConnection.Prepare(QStringLiteral("SELECT Photo FROM ") + LogTable(Module) +
                                                         QStringLiteral(" WHERE KeyField = :Key"));
  BindKey(statement, KeyField);
  const QByteArray bytes = statement.Step() ? statement.ColumnBlob(0) : QByteArray();
  return SaveFileFromBlob(bytes, FileName);
}

void DeleteFileFromQSO(TLogDataModule& Module, qint64 KeyField)
{
  SetQSOFields(Module, KeyField, {{PhotoField, QString(QLatin1String(""))}});
}

void SetBookMark(TQZIniFile& Settings, int Number, qint64 KeyField)
{
  Settings.WriteInt64(QStringLiteral("BookMarks"), QStringLiteral("BookMark") + QString::number(Number), KeyField);
}

qint64 BookMark(const TQZIniFile& Settings, int Number)
{
  return Settings.ReadInt64(QStringLiteral("BookMarks"), QStringLiteral("BookMark") + QString::number(Number), -1);
}

QStringList GroupEditFields()
{
  QStringList fields;
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldType type = FieldTags[size_t(i)].DataType;
    if (type == ftString || type == ftBoolean || type == ftFloat || type == ftDate) {
      fields << FieldTags[size_t(i)].FieldName;
    }
  }
  return fields;
}

std::vector<TSelectedFieldUpdate> GroupEditUpdates(const QString& FieldName, const QVariant& Value, bool Add)
{
  std::vector<TSelectedFieldUpdate> updates;
  switch (GetFieldTagDataType(FieldName)) {
    case ftBoolean:
      updates.push_back({FieldName, Value.toBool() ? QStringLiteral("True") : QStringLiteral("False"), false, false});
      break;
    case ftDate: {
      const QDate date = Value.toDate();
      updates.push_back(
          {FieldName, date.isValid() ? QString::number(qint64(DateToSerial(date))) : QString(), false, false});
      break;
    }
    case ftFloat:
      updates.push_back({FieldName, QString::number(Value.toDouble(), 'g', 15), false, false});
      if (FieldName == QLatin1String("Freq")) {
        updates.push_back({QStringLiteral("BandADIF"), GetBandADIFFromFreq(Value.toDouble()), false, true});
      }
      break;
    default:
      updates.push_back({FieldName, Value.toString(), Add, true});
      break;
  }
  return updates;
}

double TodayDateSerial()
{
  return DateToSerial(QDate::currentDate());
}
