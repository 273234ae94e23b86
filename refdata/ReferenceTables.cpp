#include "refdata/ReferenceTables.h"

#include "Utils/ProgramSettings.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "tables/VolgaTable.h"
#include "tables/vxDBF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <stdexcept>

namespace {

const QString cEndMarker = QStringLiteral("ZZZZZZ");

// Runs Update; when it changed no row, runs Insert with the same values.
void UpdateOrInsert(TSqlConnection& Database, TSqlStatement& Update, TSqlStatement& Insert, const QStringList& Names,
                    const QStringList& Values)
{
  for (TSqlStatement* statement : {&Update, &Insert}) {
    statement->Reset();
    for (int i = 0; i < Names.size(); ++i) {
      statement->Bind(Names[i], Values[i]);
    }
  }
  Update.Execute();
  if (Database.Changes() == 0) {
    Insert.Execute();
  }
}

}  // namespace

bool ParseLocatorLine(const QString& Line, QString& Call, QString& Locator)
{
  if (Line.startsWith(QLatin1String("//"))) {
    return false;
  }
  Call = Line.mid(0, 6).trimmed().toUpper();
  Locator = Line.mid(7, 6).trimmed().toUpper();
  return !Call.isEmpty();
}

int LoadLocatorsFile(TSqlConnection& Database, const QString& FileName, const TReferenceProgress& Progress)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return -1;
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  TSqlTransaction transaction(Database);
  TSqlStatement update = Database.Prepare(QStringLiteral("UPDATE Locators SET Locator=:Locator WHERE Call=:Call"));
  TSqlStatement insert = Database.Prepare(QStringLiteral("INSERT INTO Locators (Call,Locator) VALUES(:Call,:Locator)"));
  const QStringList names = {QStringLiteral(":Call"), QStringLiteral(":Locator")};
  int stored = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i];
    if (line.contains(cEndMarker)) {
      break;
    }
    QString call;
    QString locator;
    if (ParseLocatorLine(line, call, locator)) {
      UpdateOrInsert(Database, update, insert, names, {call, locator});
      ++stored;
    }
    if (Progress && !Progress(i + 1, int(lines.size()))) {
      break;
    }
  }
  transaction.Commit();
  return stored;
}

int ImportRICCallbook(TSqlConnection& Database, const QString& DbfFile, const TReferenceProgress& Progress,
                      QString& Error)
{
  static const QStringList columns = {QStringLiteral("CALL"), QStringLiteral("FAM"),    QStringLiteral("IM"),
                                      QStringLiteral("OTCH"), QStringLiteral("IND"),    QStringLiteral("REG"),
                                      QStringLiteral("GOR"),  QStringLiteral("ULIC"),   QStringLiteral("TEL"),
                                      QStringLiteral("PRIM"), QStringLiteral("STRANA"), QStringLiteral("EMAIL"),
                                      QStringLiteral("URL"),  QStringLiteral("RDA")};
  TvxDBF dbf;
  dbf.OnError = [&Error](TvxDBF*, const QString& Message) { Error = Message; };
  dbf.SetReadOnly(true);
  dbf.SetFileName(DbfFile);
  if (!dbf.Open()) {
    if (Error.isEmpty()) {
      Error = QStringLiteral("Can not open ") + DbfFile;
    }
    return -1;
  }
  QStringList names;
  QStringList sets;
  for (const QString& column : columns) {
    names << QLatin1Char(':') + column;
    if (column != QLatin1String("CALL")) {
      sets << column + QStringLiteral("=:") + column;
    }
  }
  TSqlTransaction transaction(Database);
  TSqlStatement update = Database.Prepare(QStringLiteral("UPDATE RIC SET ") + sets.join(QLatin1Char(',')) +
                                          QStringLiteral(" WHERE CALL=:CALL"));
  TSqlStatement insert =
      Database.Prepare(QStringLiteral("INSERT INTO RIC (") + columns.join(QLatin1Char(',')) +
                       QStringLiteral(") VALUES(") + names.join(QLatin1Char(',')) + QStringLiteral(")"));
  const int total = dbf.RecordsCount();
  int stored = 0;
  try {
    for (int record = 0; record < total; ++record) {
      dbf.Seek(record);
      if (dbf.CurrentRecDeleted()) {
        continue;
      }
      QStringList values;
      for (const QString& column : columns) {
        values << dbf.Load(column + QLatin1Char('_')).trimmed();
      }
      if (!values[0].isEmpty()) {
        UpdateOrInsert(Database, update, insert, names, values);
        ++stored;
      }
      if (Progress && !Progress(record + 1, total)) {
        break;
      }
    }
  } catch (const EDBFError& E) {
    Error = QString::fromUtf8(E.what());
    return -1;
  }
  transaction.Commit();
  return stored;
}

void ClearRICTable(TSqlConnection& Database)
{
  Database.Execute(QStringLiteral("DELETE FROM RIC"));
}

namespace {

void OpenEmptyRules(TVolgaTable& Table)
{
  Table.Close();
  Table.SetLoadMode(lmClear);
  Table.SetFieldDefs({{QStringLiteral("OldPrefix"), vftString, 20},
                      {QStringLiteral("NewPrefix"), vftString, 20},
                      {QStringLiteral("FromPeriod"), vftDate, 0},
                      {QStringLiteral("ToPeriod"), vftDate, 0}});
  Table.Open();
}

}  // namespace

QString NonStandardRulesFile()
{
  return DataPath(QStringLiteral("Data/NotStandartCallsign.qz"));
}

bool ReadNonStandardRules(const QString& FileName, std::vector<TNonStandardRule>& Rules, QString& Error)
{
  Rules.clear();
  if (!QFileInfo::exists(FileName)) {
    return true;
  }
  TVolgaTable table;
  try {
    table.LoadFromFile(FileName);
    table.First();
    while (!table.Eof()) {
      Rules.push_back({table.FieldValues(QStringLiteral("OldPrefix")).toString(),
                       table.FieldValues(QStringLiteral("NewPrefix")).toString(),
                       table.FieldValues(QStringLiteral("FromPeriod")).toDate(),
                       table.FieldValues(QStringLiteral("ToPeriod")).toDate()});
      table.Next();
    }
  } catch (const std::exception& E) {
    Error = QString::fromUtf8(E.what());
    Rules.clear();
    return false;
  }
  return true;
}

bool WriteNonStandardRules(const QString& FileName, const std::vector<TNonStandardRule>& Rules)
{
  TVolgaTable table;
  try {
    OpenEmptyRules(table);
    for (const TNonStandardRule& rule : Rules) {
      table.Append();
      table.SetFieldValues(QStringLiteral("OldPrefix"), rule.OldPrefix.toUpper());
      table.SetFieldValues(QStringLiteral("NewPrefix"), rule.NewPrefix.toUpper());
      table.SetFieldValues(QStringLiteral("FromPeriod"), rule.FromPeriod);
      table.SetFieldValues(QStringLiteral("ToPeriod"), rule.ToPeriod);
      table.Post();
    }
  } catch (const std::exception&) {
    return false;
  }
  return QDir().mkpath(QFileInfo(FileName).path()) && table.SaveToFile(FileName);
}
