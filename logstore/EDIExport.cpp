#include "logstore/EDIExport.h"

#include "Utils/IniFile.h"

QStringList EDIHeaderKeys()
{
  return {"TName", "TDate", "PCall", "PWWLo", "PExch", "PAdr1", "PAdr2", "PSect", "PBand", "PClub", "RName", "RCall",
          "RAdr1", "RAdr2", "RPoCo", "RCity", "RCoun", "RPhon", "RHBBS", "MOpe1", "MOpe2", "STXEq", "SPowe", "SRXEq",
          "SAnte", "SAntH", "CQSOs", "CQSOP", "CWWLs", "CWWLB", "CExcs", "CExcB", "CDXCs", "CDXCB", "CToSc", "CODXC"};
}

QString EDIModeCode(const QString& Mode)
{
  static const std::pair<const char*, const char*> codes[] = {{"SSB", "1"},  {"CW", "2"},   {"AM", "5"}, {"FM", "6"},
                                                              {"RTTY", "7"}, {"SSTV", "8"}, {"ATV", "9"}};
  const QString mode = Mode.trimmed().toUpper();
  for (const auto& [name, code] : codes) {
    if (mode == QLatin1String(name)) {
      return QLatin1String(code);
    }
  }
  return QString();
}

namespace {

// The received locator as REG1TEST takes it: 6 characters (a longer one is
// cut), 4 characters, or nothing.
QString EDILocator(const QString& Locator)
{
  const QString locator = Locator.trimmed().toUpper();
  if (locator.size() >= 6) {
    return locator.left(6);
  }
  return locator.size() == 4 ? locator : QString();
}

}  // namespace

QString EDIRecordLine(const TSqlStatement& Row)
{
  const QDateTime moment = QSOMoment(Row);
  QStringList fields = {moment.toString(QStringLiteral("yyMMdd")),
                        moment.toString(QStringLiteral("HHmm")),
                        RowText(Row, "Call"),
                        EDIModeCode(RowText(Row, "Mode")),
                        RowText(Row, "RSTS"),
                        RowText(Row, "ContestNrSend"),
                        RowText(Row, "RSTR"),
                        RowText(Row, "ContestNrReceive"),
                        QString(),
                        EDILocator(RowText(Row, "WWLoc"))};
  while (fields.size() < 15) {
    fields << QString();
  }
  return fields.join(u';');
}

QStringList EDIHeaderLines(const QStringList& Values, const QStringList& Remarks)
{
  QStringList lines = {QStringLiteral("[REG1TEST;1]")};
  const QStringList keys = EDIHeaderKeys();
  for (qsizetype i = 0; i < keys.size(); ++i) {
    lines << keys[i] + u'=' + Values.value(i);
  }
  lines << QStringLiteral("[Remarks]");
  return lines + Remarks;
}

QStringList LoadEDIHeaderValues(const TQZIniFile& Settings)
{
  QStringList values;
  for (const QString& key : EDIHeaderKeys()) {
    values << Settings.ReadString(QStringLiteral("Header"), key, QString());
  }
  return values;
}

void SaveEDIHeaderValues(TQZIniFile& Settings, const QStringList& Values)
{
  const QStringList keys = EDIHeaderKeys();
  for (qsizetype i = 0; i < keys.size(); ++i) {
    Settings.WriteString(QStringLiteral("Header"), keys[i], Values.value(i));
  }
  Settings.SaveIfChanged();
}

bool WriteEDILog(TLogDataModule& Module, TExportTextFile& File, const QStringList& Values, const QStringList& Remarks,
                 const TExportQuery* Query, bool ShowMessages)
{
  for (const QString& line : EDIHeaderLines(Values, Remarks)) {
    File.WriteLine(line);
  }
  if (Query == nullptr) {
    return File.CommitOrReport();
  }
  const int total = Query->RowCount(Module);
  TSqlStatement rows = Query->Prepare(Module);
  const auto count = [&File, total](const TSqlStatement&) {
    File.WriteLine(QStringLiteral("[QSORecords;") + QString::number(total) + u']');
  };
  const auto writeRow = [&File](const TSqlStatement& Row) { File.WriteLine(EDIRecordLine(Row)); };
  const auto finish = [&File] { return File.Commit(); };
  return ExportRows(Module, File.FileName(), rows, total, writeRow, ShowMessages, count, finish);
}
