/*
 * Replaces and reads band and mode rows in two SQLite databases. A rebuild drops and recreates a
 * log table and refills it through a callback inside one transaction; the sub-mode list is emptied
 * and refilled under a transaction of its own. Reads go through one template that steps a query
 * and turns each row into a struct, by column position for bands and modes and by column name for
 * the mapping tables. The free function at the end builds the object for a single call and turns
 * exceptions into a message.
 */
#include "logstore/LogBandModeDatabase.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "platform/CodePage.h"
#include "platform/SqliteDatabase.h"

namespace {

// Drops Table when present, creates it with its indexes, and runs Fill, as one
// transaction.
template <typename TFill>
void RebuildTable(TSqlConnection& Db, const char* Table, const char* Create, const char* const (&Indexes)[2],
                  TFill Fill)
{
  // SQLite's DROP and CREATE belong to the transaction too, so other connections don't see a
  // missing or half-filled table. An exception from any step skips Commit.
  TSqlTransaction transaction(Db);
  Db.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + QuoteSqlName(QLatin1String(Table)));
  Db.Execute(QLatin1String(Create));
  // Dropping a table drops its indexes as well, which frees their names for these statements.
  for (const char* index : Indexes) {
    Db.Execute(QLatin1String(index));
  }
  Fill();
  transaction.Commit();
}

// Text of a column by name: mapping tables are read with SELECT *.
int ColumnOf(const TSqlStatement& Row, const char* Name)
{
  for (int i = 0; i < Row.ColumnCount(); ++i) {
    if (Row.ColumnName(i).compare(QLatin1String(Name), Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  // Code 1 is SQLite's generic SQLITE_ERROR. Names are looked up only while a row is read, so a
  // missing column in an empty table goes unnoticed.
  throw TSqlError(QStringLiteral("no such column: ") + QLatin1String(Name), 1);
}

// A null Db gives an empty result before Sql is prepared; callers pass UserTable's answer straight
// in.
template <typename TRow, typename TRead>
std::vector<TRow> ReadAll(TSqlConnection* Db, const char* Sql, TRead Read)
{
  std::vector<TRow> rows;
  if (Db == nullptr) {
    return rows;
  }
  TSqlStatement statement = Db->Prepare(QLatin1String(Sql));
  while (statement.Step()) {
    rows.push_back(Read(statement));
  }
  return rows;
}

QString Text(const TSqlStatement& Row, const char* Name)
{
  return Row.ColumnText(ColumnOf(Row, Name));
}

}  // namespace

// Neither connection is owned; both must outlive this object.
TLogBandModeDatabase::TLogBandModeDatabase(TSqlConnection& LogDatabase, TSqlConnection* UserDatabase)
    : FLog(LogDatabase), FUser(UserDatabase)
{
}

bool TLogBandModeDatabase::HasLogTable(const QString& Table)
{
  return FLog.TableExists(Table);
}

void TLogBandModeDatabase::RebuildBands(const std::vector<TBandRow>& Rows)
{
  RebuildTable(FLog, "Bands", BandsCreateSQL, BandsIndexSQL, [&] {
    // Prepared inside the callback because SQLite can compile the INSERT only once the new table
    // exists.
    TSqlStatement insert = FLog.Prepare(
        QStringLiteral("INSERT INTO Bands (BandName,BandADIF,LowFreq,HighFreq,Mode,Color,Visible,Profile,TrxMode) "
                       "VALUES (?,?,?,?,?,?,?,?,?)"));
    for (const TBandRow& row : Rows) {
      insert.Bind(1, row.BandName);
      insert.Bind(2, row.BandADIF);
      insert.Bind(3, row.LowFreq);
      insert.Bind(4, row.HighFreq);
      insert.Bind(5, row.Mode);
      insert.Bind(6, row.Color);
      insert.Bind(7, row.Visible);
      insert.Bind(8, row.Profile);
      insert.Bind(9, row.TrxMode);
      insert.Execute();
      // SQLite rejects new bindings on a stepped statement until it is reset.
      insert.Reset();
    }
  });
}

void TLogBandModeDatabase::RebuildModes(const std::vector<TModeRow>& Rows)
{
  RebuildTable(FLog, "Modes", ModesCreateSQL, ModesIndexSQL, [&] {
    TSqlStatement insert =
        FLog.Prepare(QStringLiteral("INSERT INTO Modes (Mode,ModeDXCC,Report,Visible) VALUES (?,?,?,?)"));
    for (const TModeRow& row : Rows) {
      insert.Bind(1, row.Mode);
      insert.Bind(2, row.ModeDXCC);
      insert.Bind(3, row.Report);
      insert.Bind(4, row.Visible);
      insert.Execute();
      insert.Reset();
    }
  });
}

void TLogBandModeDatabase::ReplaceSubModes(const std::vector<TSubModeRow>& Rows)
{
  TSqlConnection* user = UserTable(QStringLiteral("SubModes"));
  if (user == nullptr) {
    return;
  }
  TSqlTransaction transaction(*user);
  // Unlike the rebuilds, this keeps the table's own definition. Empty Rows leaves the table empty.
  user->Execute(QStringLiteral("DELETE FROM SubModes"));
  TSqlStatement insert = user->Prepare(QStringLiteral("INSERT INTO SubModes (SubMode, Mode) VALUES (?, ?)"));
  for (const TSubModeRow& row : Rows) {
    insert.Bind(1, row.SubMode);
    insert.Bind(2, row.Mode);
    insert.Execute();
    insert.Reset();
  }
  transaction.Commit();
}

std::vector<TBandRow> TLogBandModeDatabase::ReadVisibleBands()
{
  // Positions 0 to 8 must follow the column order of BandsSelectSQL.
  return ReadAll<TBandRow>(&FLog, BandsSelectSQL, [](const TSqlStatement& Row) {
    TBandRow band;
    band.BandName = Row.ColumnDouble(0);
    band.BandADIF = Row.ColumnText(1);
    band.LowFreq = Row.ColumnDouble(2);
    band.HighFreq = Row.ColumnDouble(3);
    band.Mode = Row.ColumnText(4);
    // Narrowed to 32 bits: a stored 4294967295 becomes -1.
    band.Color = qint32(Row.ColumnInt64(5));
    band.Visible = Row.ColumnInt64(6) != 0;
    band.Profile = Row.ColumnText(7);
    band.TrxMode = Row.ColumnText(8);
    return band;
  });
}

std::vector<TModeRow> TLogBandModeDatabase::ReadVisibleModes()
{
  return ReadAll<TModeRow>(&FLog, ModesSelectSQL, [](const TSqlStatement& Row) {
    return TModeRow{Row.ColumnText(0), Row.ColumnText(1), Row.ColumnText(2), Row.ColumnInt64(3) != 0};
  });
}

std::vector<TLogModeToADIFMode> TLogBandModeDatabase::ReadLogModesToADIFModes()
{
  return ReadAll<TLogModeToADIFMode>(UserTable(QStringLiteral("LogModesToADIFModes")), LogModesToADIFModesSelectSQL,
                                     [](const TSqlStatement& Row) {
                                       // All four values are strings, so a swapped pair would
                                       // still compile; keep the struct's field order.
                                       return TLogModeToADIFMode{Text(Row, "LogMode"), Text(Row, "LogSubMode"),
                                                                 Text(Row, "ADIFMode"), Text(Row, "ADIFSubMode")};
                                     });
}

std::vector<TADIFModeToLogMode> TLogBandModeDatabase::ReadADIFModesToLogModes()
{
  return ReadAll<TADIFModeToLogMode>(
      UserTable(QStringLiteral("ADIFModesToLogModes")), ADIFModesToLogModesSelectSQL, [](const TSqlStatement& Row) {
        // Only the ADIF pair passes through EncodeText8; the log names stay as read.
        return TADIFModeToLogMode{EncodeText8(Text(Row, "ADIFMode")), EncodeText8(Text(Row, "ADIFSubMode")),
                                  Text(Row, "LogMode"), Text(Row, "LogSubMode")};
      });
}

std::vector<TExtProgModeToLogmode> TLogBandModeDatabase::ReadExtProgModesToLogModes()
{
  return ReadAll<TExtProgModeToLogmode>(
      UserTable(QStringLiteral("ExtProgModesToLogModes")), ExtProgModesToLogModesSelectSQL,
      [](const TSqlStatement& Row) {
        return TExtProgModeToLogmode{Text(Row, "ExtProgMode"), Text(Row, "LogMode"), Text(Row, "LogSubMode")};
      });
}

TSqlConnection* TLogBandModeDatabase::UserTable(const QString& Table)
{
  // Checked anew on each call, in this order, so that a null or closed connection is never
  // queried.
  return FUser != nullptr && FUser->IsOpen() && FUser->TableExists(Table) ? FUser : nullptr;
}

void WithBandModeDatabase(TSqlConnection& LogDatabase, TSqlConnection* UserDatabase,
                          const std::function<void(TBandModeDatabase& Database)>& Work, const QString& FailureText)
{
  TLogBandModeDatabase database(LogDatabase,
                                UserDatabase != nullptr && UserDatabase->IsOpen() ? UserDatabase : nullptr);
  try {
    // Each rebuild commits by itself: if RebuildModes throws after RebuildBands returned, the new
    // Bands table stays.
    Work(database);
  } catch (const std::exception& e) {
    MSG(TextWithCause(FailureText, e), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}
