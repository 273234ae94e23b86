/*
 * Builds a plain-text request for a set of QSOs and then flags the same QSOs in the log.
 * ExportRows gets two callbacks: one writes a line for a row and remembers its key, the other
 * commits the file and then updates the remembered keys. The key list therefore ties the flagged
 * rows to the lines written. A database error while flagging is shown to the operator and turned
 * into a false result.
 */
#include "logstore/QSLRequest.h"

#include "Utils/MessageBox.h"
#include "logstore/ExportTextFile.h"
#include "logstore/LogDataModule.h"

#include <QLocale>

QStringList QSLRequestHeaderLines(const QString& OwnCall)
{
  const QString dashes(19, u'-');
  return {QStringLiteral("Please CFM my QSOs:"), dashes, QStringLiteral("My call: ") + OwnCall, dashes};
}

QString QSLRequestLine(const TSqlStatement& Row)
{
  const QDateTime moment = QSOMoment(Row);
  // English month names whatever the desktop's language.
  const QString date = QLocale::c().toString(moment.date(), QStringLiteral("dd-MMM-yyyy"));
  return PadRight(RowText(Row, "Call"), 10) + date + u' ' + moment.toString(QStringLiteral("HH:mm")) + u' ' +
         PadRight(RowText(Row, "BandADIF"), 5) + u' ' + PadRight(RowText(Row, "Mode"), 5) + u' ' + RowText(Row, "RSTS");
}

namespace {

void MarkQSLRequested(TLogDataModule& Module, const QList<qint64>& Keys)
{
  // An exception in the loop leaves before Commit is reached, so a partly flagged list is not
  // committed.
  TSqlTransaction transaction(Module.LogConnection);
  TSqlStatement mark = Module.LogConnection.Prepare(QStringLiteral("UPDATE ") + QuoteSqlName(Module.LogName()) +
                                                    QStringLiteral(" SET QSLRequest = 1 WHERE KeyField = ?"));
  for (qint64 key : Keys) {
    mark.Bind(1, key);
    mark.Execute();
    mark.Reset();
  }
  transaction.Commit();
}

}  // namespace

bool WriteQSLRequest(TLogDataModule& Module, const QString& FileName, const QString& OwnCall, const TExportQuery& Query,
                     bool ShowMessages)
{
  TExportTextFile file(FileName);
  if (!file.Open()) {
    return false;
  }
  for (const QString& line : QSLRequestHeaderLines(OwnCall)) {
    file.WriteLine(line);
  }
  QList<qint64> keys;
  const auto writeRow = [&](const TSqlStatement& Row) {
    file.WriteLine(QSLRequestLine(Row));
    // Column 0 is later matched against KeyField, so the query has to select the key first.
    keys << Row.ColumnInt64(0);
  };
  const auto finish = [&] {
    if (!file.Commit()) {
      return false;
    }
    try {
      MarkQSLRequested(Module, keys);
    } catch (const TSqlError& error) {
      // The file is already committed here, so false does not prove that no file exists.
      MSG(QStringLiteral("The QSOs could not be marked as QSL requested:\r\n") + error.Text(), QStringLiteral("Error!"),
          mbOK | mbIconError);
      return false;
    }
    return true;
  };
  TSqlStatement rows = Query.Prepare(Module);
  return ExportRows(Module, FileName, rows, Query.RowCount(Module), writeRow, ShowMessages, TExportPoc(), finish);
}
