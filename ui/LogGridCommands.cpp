#include "ui/LogGridCommands.h"

#include "Utils/IniFile.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogFilterSort.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"

#include <QDate>
#include <QProcess>

namespace {

QString LogTable(const TLogDataModule& Module)
{
  if (Module.LogName().isEmpty()) {
    throw TSqlError(QStringLiteral("No log is open"), 0);
  }
  return QuoteSqlName(Module.LogName());
}

// "a = :v0, b = :v1" for the fields, each checked against the field model.
QString SetClause(const TFieldValues& Fields)
{
  QStringList parts;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (GetFieldTagIndex(Fields[i].first) < 1) {
      throw TSqlError(QStringLiteral("Unknown log field ") + Fields[i].first, 0);
    }
    parts << QuoteSqlName(Fields[i].first) + QStringLiteral(" = :v") + QString::number(i);
  }
  return parts.join(QStringLiteral(", "));
}

void BindValues(TSqlStatement& Statement, const TFieldValues& Fields)
{
  for (size_t i = 0; i < Fields.size(); ++i) {
    const QVariant value = FilterParamValue(GetFieldTagDataType(Fields[i].first), Fields[i].second);
    Statement.Bind(QStringLiteral(":v") + QString::number(i), value);
  }
}

// Runs one UPDATE of Fields with the condition Where (binding the extra
// values by Bind) in its own transaction; the rows changed.
template <typename TBinder>
int RunUpdate(TLogDataModule& Module, const TFieldValues& Fields, const QString& Where, TBinder Bind)
{
  TSqlConnection& connection = Module.LogConnection;
  TSqlTransaction transaction(connection);
  TSqlStatement statement = connection.Prepare(QStringLiteral("UPDATE ") + LogTable(Module) + QStringLiteral(" SET ") +
                                               SetClause(Fields) + Where);
  BindValues(statement, Fields);
  Bind(statement);
  statement.Execute();
  const int changed = connection.Changes();
  transaction.Commit();
  return changed;
}

void BindNothing(TSqlStatement&) {}

int RunDelete(TLogDataModule& Module, const QString& Where, qint64 KeyField)
{
  TSqlConnection& connection = Module.LogConnection;
  TSqlTransaction transaction(connection);
  TSqlStatement statement = connection.Prepare(QStringLiteral("DELETE FROM ") + LogTable(Module) + Where);
  if (KeyField >= 0) {
    statement.Bind(QStringLiteral(":Key"), KeyField);
  }
  statement.Execute();
  const int changed = connection.Changes();
  transaction.Commit();
  return changed;
}

const QString SelectedWhere = QStringLiteral(" WHERE SelectField <> 0");

}  // namespace

void SetQSOFields(TLogDataModule& Module, qint64 KeyField, const TFieldValues& Fields)
{
  RunUpdate(Module, Fields, QStringLiteral(" WHERE KeyField = :Key"),
            [KeyField](TSqlStatement& Statement) { Statement.Bind(QStringLiteral(":Key"), KeyField); });
}

int SetSelectedQSOFields(TLogDataModule& Module, const TFieldValues& Fields)
{
  return RunUpdate(Module, Fields, SelectedWhere, BindNothing);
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
                    {QStringLiteral("PrintQueue"), QString(QLatin1String(""))}},
                   QStringLiteral(" WHERE PrintQueue = 'P'"), BindNothing);
}

int DeleteSelectedQSOs(TLogDataModule& Module)
{
  return RunDelete(Module, SelectedWhere, -1);
}

bool DeleteQSO(TLogDataModule& Module, qint64 KeyField)
{
  return RunDelete(Module, QStringLiteral(" WHERE KeyField = :Key"), KeyField) > 0;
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

void SetBookMark(TQZIniFile& Settings, int Number, qint64 KeyField)
{
  Settings.WriteInt64(QStringLiteral("BookMarks"), QStringLiteral("BookMark") + QString::number(Number), KeyField);
}

qint64 BookMark(const TQZIniFile& Settings, int Number)
{
  return Settings.ReadInt64(QStringLiteral("BookMarks"), QStringLiteral("BookMark") + QString::number(Number), -1);
}

bool StartLabelProgram(const QString& Program, const QString& FormFile, const QString& AdifFile)
{
  return QProcess::startDetached(Program, {FormFile, AdifFile});
}

double TodayDateSerial()
{
  return DateToSerial(QDate::currentDate());
}
