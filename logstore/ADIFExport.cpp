#include "logstore/ADIFExport.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ProtectedData.h"
#include "Utils/ThreadHelper.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The row function that makes a QSO's ADIF record inside the export query.
constexpr const char* ADIFRecordFunction = "ZelqoADIFRecord";

void AddPart(TFilterData& Condition, const QString& Part)
{
  if (!Condition.FilterStr.isEmpty()) {
    Condition.FilterStr += QStringLiteral(" AND ");
  }
  Condition.FilterStr += Part;
}

// The eQSL login line, or an empty text after the message when the login or
// the password is missing.
QByteArray EQSLLoginLine(bool ShowMessages)
{
  TQZIniFile* services = ServiceIniFile();
  const QString login =
      services ? services->ReadString(QStringLiteral("eQSL"), QStringLiteral("Login"), QString()) : QString();
  const QString password =
      services ? ReadProtectedString(*services, QStringLiteral("eQSL"), QStringLiteral("Password")) : QString();
  const QString missing = login.isEmpty()      ? QStringLiteral("eQSLLogin is empty!")
                          : password.isEmpty() ? QStringLiteral("eQSLPassword is empty!")
                                               : QString();
  if (!missing.isEmpty()) {
    if (ShowMessages) {
      MSG(missing, QStringLiteral("Error eQSLUpload!"), mbOK | mbIconError);
    }
    return QByteArray();
  }
  const QByteArray user = EncodeText8(login);
  const QByteArray secret = EncodeText8(password);
  return "<EQSL_USER:" + QByteArray::number(user.size()) + ">" + user +
         " <EQSL_PSWD:" + QByteArray::number(secret.size()) + ">" + secret + "\r\n";
}

}  // namespace

TFilterData ExportCondition(const TLogDataModule& Module, const TExportChoice& Choice)
{
  TFilterData condition;
  if (Choice.UseLogFilter && !Module.Filter.MainFilter.FilterStr.isEmpty()) {
    condition = Module.Filter.MainFilter;
  }
  if (Choice.SelectedOnly) {
    AddPart(condition, QStringLiteral("(SelectField = 1)"));
  }
  if (Choice.UseTimeStamp) {
    AddPart(condition, QStringLiteral("(DateQSO >= :ExportBeginDateQSO) AND (DateQSO <= :ExportEndDateQSO)"));
    condition.Params.emplace_back(QStringLiteral("ExportBeginDateQSO"), ftDate, Choice.FromDate);
    condition.Params.emplace_back(QStringLiteral("ExportEndDateQSO"), ftDate, Choice.ToDate);
  }
  if (!Choice.AllOperators) {
    if (Choice.Operators.isEmpty()) {
      AddPart(condition, QStringLiteral("(Operator = '')"));
    } else {
      QStringList names;
      for (qsizetype i = 0; i < Choice.Operators.size(); ++i) {
        names.append(QStringLiteral(":ExportOperator") + QString::number(i));
        condition.Params.emplace_back(names.last().mid(1), ftString, Choice.Operators[i]);
      }
      AddPart(condition, QStringLiteral("(Operator IN (") + names.join(u',') + QStringLiteral("))"));
    }
  }
  return condition;
}

TSqlStatement TExportQuery::Prepare(TLogDataModule& Module) const
{
  TSqlStatement statement = Module.LogConnection.Prepare(Sql);
  BindFilterParams(statement, Filter);
  return statement;
}

TSqlStatement TExportQuery::Prepare(TLogDataModule& Module, const QString& Columns) const
{
  TSqlStatement statement = Module.LogConnection.Prepare(QStringLiteral("SELECT ") + Columns + From);
  BindFilterParams(statement, Filter);
  return statement;
}

int TExportQuery::RowCount(TLogDataModule& Module) const
{
  // The rows alone, without their columns: a count of the log's fields
  // would read every row of the table.
  TSqlStatement count = Module.LogConnection.Prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1") + From + u')');
  BindFilterParams(count, Filter);
  return count.Step() ? static_cast<int>(count.ColumnInt64(0)) : 0;
}

namespace {

// The log's fields in field order and, behind them, its fields kept as
// ADIF text, over From.
QString ExportSelectString(const QString& From)
{
  QString select = FieldTagsSelectTemplate;
  return select.replace(QStringLiteral(" FROM %LOGNAME%"), QStringLiteral(",") + QLatin1String(ADIFExtraColumn) + From);
}

TExportQuery QueryWithCondition(TLogDataModule& Module, TFilterData Condition)
{
  TExportQuery query;
  query.Filter.MainFilter = std::move(Condition);
  query.From = QStringLiteral(" FROM ") + QuoteSqlName(Module.LogName()) + query.Filter.GetTotalFilterString() +
               Module.Sort.GetSortString(query.Filter);
  query.Sql = ExportSelectString(query.From);
  return query;
}

// The records turned out to carry user-defined fields, which the header
// must define: the file is written again behind the header that does, and
// replaces the first one whole. Most logs have none, and their export is
// written once.
bool DefineUserFields(const QString& FileName, const QByteArray& Login, qint64 HeaderEnd,
                      const TADIFUserFields& UserFields)
{
  QFile written(FileName);
  QSaveFile file(FileName);
  if (!written.open(QIODevice::ReadOnly) || !written.seek(HeaderEnd) || !file.open(QIODevice::WriteOnly)) {
    return false;
  }
  QByteArray header;
  GetADIFHeader(header, UserFields);
  file.write(Login + header + "\r\n");
  constexpr qint64 BlockSize = 4 * 1024 * 1024;
  while (!written.atEnd()) {
    const QByteArray block = written.read(BlockSize);
    if (block.isEmpty() || file.write(block) != block.size()) {
      file.cancelWriting();
      return false;
    }
  }
  return file.commit();
}

}  // namespace

TExportQuery ExportQuery(TLogDataModule& Module, const TExportChoice& Choice)
{
  return QueryWithCondition(Module, ExportCondition(Module, Choice));
}

TExportQuery LogViewQuery(TLogDataModule& Module, const QString& Condition)
{
  TFilterData condition;
  condition.FilterStr = Condition;
  return QueryWithCondition(Module, condition);
}

bool ExportRows(TLogDataModule& Module, const QString& FileName, TSqlStatement& Query, int Total,
                const TExportPoc& RowWriter, bool ShowMessages, const TExportPoc& BeforeFirst,
                const std::function<bool()>& Finish)
{
  TLogStoreQuestions& wait = Module.Questions();
  const auto hideWaitForm = [&wait] { wait.HideProgress(); };
  wait.StartProgress(Total);
  int done = 0;
  bool broken = false;
  try {
    if (BeforeFirst) {
      BeforeFirst(Query);
    }
    while (!broken && Query.Step()) {
      RowWriter(Query);
      ++done;
      broken = wait.StepProgress(QStringLiteral("Create ADIF file: Record convert "));
    }
  } catch (...) {
    hideWaitForm();
    throw;
  }
  hideWaitForm();
  if (Finish && !Finish()) {
    MSG(QStringLiteral("Error write to file: ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  if (ShowMessages && IsAppRunning(AppState)) {
    MSG(QStringLiteral("Total records: ") + QString::number(Total) + QStringLiteral("\r\nExport records: ") +
            QString::number(done),
        QStringLiteral("Export to file: ") + FileName);
  }
  return !broken;
}

bool ExportLogToADIF(TLogDataModule& Module, const QString& FileName, const TExportQuery& Query, bool ShowMessages,
                     TADIFExportType ExportType)
{
  // The eQSL upload file carries the password: nobody else may read it. Its
  // login is checked before the file is touched, so a missing one leaves any
  // earlier upload file as it was.
  const bool ownerOnly = ExportType == adifExportEQSL;
  const QByteArray login = ownerOnly ? EQSLLoginLine(ShowMessages) : QByteArray();
  if (ownerOnly && login.isEmpty()) {
    return false;
  }
  QFile file(FileName);
  const QFileDevice::Permissions ownerOnlyPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!(ownerOnly ? file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnlyPermissions)
                  : file.open(QIODevice::WriteOnly | QIODevice::Truncate))) {
    MSG(QStringLiteral("Can not create file:\r\n") + FileName, QStringLiteral("Error create file!"),
        mbOK | mbIconError);
    return false;
  }
  if (ownerOnly) {
    file.setPermissions(ownerOnlyPermissions);
    file.write(login);
  }
  QByteArray text;
  GetADIFHeader(text);
  text += "\r\n";
  const qint64 headerEnd = login.size() + text.size();
  // Each record is made inside the query, by a row function over the
  // writer's columns, so that a row's values are read without one call per
  // column. The fields kept as ADIF text go back to a file, not to the
  // services.
  TADIFWriter writer;
  const bool withExtra = ExportType == adifExportFile;
  const int extraColumn = writer.SelectedColumnCount();
  TSqlRowFunction record(Module.LogConnection, QLatin1String(ADIFRecordFunction),
                         [&](const TSqlValues& Values, QByteArray& Record) {
                           const QByteArrayView extra = withExtra ? Values.ColumnBytes(extraColumn) : QByteArrayView();
                           return writer.AppendADIFRecord(Values, ExportType, Record, extra);
                         });
  TSqlStatement rows =
      Query.Prepare(Module, record.Name() + u'(' + writer.SelectedColumns() +
                                (withExtra ? QStringLiteral(",") + QLatin1String(ADIFExtraColumn) : QString()) + u')');
  // The file is written in large blocks: one call per record would cost more
  // than making it.
  constexpr qsizetype WriteBlockSize = 1024 * 1024;
  const auto writeRow = [&](const TSqlStatement& Row) {
    const TSqlColumnValue made = Row.ColumnRead(0);
    if (!made.IsNull()) {
      text.append(made.Data, made.Size);
      text += "\r\n";
    }
    if (text.size() >= WriteBlockSize) {
      file.write(text);
      text.resize(0);
    }
  };
  // The file is whole on disk before the totals say it is written.
  const auto finish = [&] {
    if (file.write(text) != text.size() || !file.flush() || file.error() != QFileDevice::NoError) {
      return false;
    }
    file.close();
    return writer.UserFields().IsEmpty() || DefineUserFields(FileName, login, headerEnd, writer.UserFields());
  };
  return ExportRows(Module, FileName, rows, Query.RowCount(Module), writeRow, ShowMessages, TExportPoc(), finish);
}

bool ExportLogViewToADIF(TLogDataModule& Module, const QString& FileName, const QString& Condition, bool ShowMessages,
                         TADIFExportType ExportType)
{
  return ExportLogToADIF(Module, FileName, LogViewQuery(Module, Condition), ShowMessages, ExportType);
}
