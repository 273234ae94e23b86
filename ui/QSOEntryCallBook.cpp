#include "ui/QSOEntryCallBook.h"

#include "Utils/MessageBox.h"
#include "logstore/JetDatabase.h"
#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <memory>

namespace {

const QString CallsTable = QStringLiteral("Calls");

// The callbook's text columns with the sizes of the log columns of the same
// name, so a value copied from the entry always fits.
struct TCallBookColumn {
  const char* Name;
  int Size;
};
constexpr std::array<TCallBookColumn, 7> Columns = {
    {{"Call", 50}, {"Name", 255}, {"QTH", 255}, {"Via", 100}, {"State", 100}, {"County", 255}, {"WWLoc", 10}}};

QString ColumnsDDL()
{
  QStringList columns;
  for (const TCallBookColumn& column : Columns) {
    columns << QLatin1String(column.Name) + QStringLiteral(" VARCHAR(") + QString::number(column.Size) +
                   QLatin1Char(')');
  }
  return columns.join(QStringLiteral(", "));
}

std::array<QString, 7> Values(const TCallBookEntry& Entry)
{
  const std::array<QString, 7> texts = {Entry.Call,  Entry.Name,   Entry.QTH,  Entry.Via,
                                        Entry.State, Entry.County, Entry.WWLoc};
  std::array<QString, 7> values;
  for (size_t n = 0; n < texts.size(); ++n) {
    values[n] = CutTextToFieldSize(Columns[n].Size, texts[n].trimmed());
  }
  return values;
}

void InsertEntry(TSqlConnection& CallBook, const std::array<QString, 7>& Values)
{
  TSqlStatement insert = CallBook.Prepare(
      QStringLiteral("INSERT INTO Calls (Call, Name, QTH, Via, State, County, WWLoc) VALUES (?, ?, ?, ?, ?, ?, ?)"));
  for (size_t n = 0; n < Values.size(); ++n) {
    insert.Bind(int(n) + 1, Values[n]);
  }
  insert.Execute();
}

// Only the known values replace stored ones.
void UpdateEntry(TSqlConnection& CallBook, qint64 Key, const std::array<QString, 7>& Values)
{
  for (size_t n = 1; n < Values.size(); ++n) {
    if (Values[n].isEmpty()) {
      continue;
    }
    TSqlStatement update =
        CallBook.Prepare(QStringLiteral("UPDATE Calls SET ") + QuoteSqlName(QLatin1String(Columns[n].Name)) +
                         QStringLiteral(" = ? WHERE Key = ?"));
    update.Bind(1, Values[n]);
    update.Bind(2, Key);
    update.Execute();
  }
}

}  // namespace

QString CallBookFileName(const QString& DataFolder)
{
  return QDir(DataFolder).filePath(QStringLiteral("DATA/CallBook.mdb"));
}

bool CreateCallBookDatabase(const QString& FileName)
{
  if (!QFileInfo::exists(FileName)) {
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QString error;
    CreateJetDatabase(FileName, error);
    if (!error.isEmpty()) {
      MSG(QStringLiteral("Can not create internal Callbook:\r\n") + FileName + QStringLiteral("\r\n") + error,
          QStringLiteral("Error!"), mbOK | mbIconError);
      return false;
    }
  }
  // Also repairs a file that lost its table; an existing table stays.
  CreateTableInDatabase(FileName, CallsTable, QStringLiteral("Key"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS Calls_Call ON Calls (Call)"), ColumnsDDL());
  return TableExistsInDatabase(FileName, CallsTable);
}

TCallBookChange AddOrUpdateCallbookEntry(TSqlConnection& CallBook, const TCallBookEntry& Entry)
{
  const std::array<QString, 7> values = Values(Entry);
  if (values[0].isEmpty()) {
    return cbcNone;
  }
  TSqlStatement find = CallBook.Prepare(QStringLiteral("SELECT Key FROM Calls WHERE Call = ? LIMIT 1"));
  find.Bind(1, values[0]);
  if (!find.Step()) {
    InsertEntry(CallBook, values);
    return cbcNew;
  }
  const qint64 key = find.ColumnInt64(0);
  find.Reset();
  UpdateEntry(CallBook, key, values);
  return cbcEdit;
}

bool StoreCallDataInCallBook(const QString& DataFolder, const TCallBookEntry& Entry)
{
  if (Entry.Call.trimmed().isEmpty()) {
    return false;
  }
  const QString fileName = CallBookFileName(DataFolder);
  if (!CreateCallBookDatabase(fileName)) {
    return false;
  }
  std::unique_ptr<TSqlConnection> callBook = CreateADOConnection(fileName);
  if (!callBook) {
    return false;
  }
  try {
    TSqlTransaction transaction(*callBook);
    AddOrUpdateCallbookEntry(*callBook, Entry);
    transaction.Commit();
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("Can not save to internal Callbook:\r\n") + E.Text(), QStringLiteral("Error!"),
        mbOK | mbIconError);
    return false;
  }
  return true;
}
