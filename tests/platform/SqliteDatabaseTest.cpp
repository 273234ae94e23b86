/*
 * Runs the SQLite wrapper against real database files and in-memory databases: opening, binding
 * and reading values, functions written in C++, transactions, statements run aside, name quoting
 * and the SQL functions and NOCASE order it supplies. Most tests open a connection, prepare a
 * statement, step through it and compare what comes back with a second source, such as another
 * read call or the plain sqlite3 library. Connections, statements and functions are locals
 * declared in order of dependence, so each is destroyed before what it relies on.
 */
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFunctions.h"
#include "tests/platform/SqliteTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cctype>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps the databases of each test in a temporary folder that is deleted with the fixture, after
// the connections local to the test body have closed.
class SqliteDatabaseTest : public testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.path() + QLatin1Char('/') + Name; }
  QTemporaryDir FDir;
};

TEST_F(SqliteDatabaseTest, OpenExistingNeverCreatesAndRejectsWhatIsNoDatabase)
{
  TSqlConnection db;
  QString error;
  EXPECT_FALSE(db.Open(Path("missing.qzd2"), somExisting, &error));
  EXPECT_FALSE(QFileInfo::exists(Path("missing.qzd2")));
  EXPECT_FALSE(db.IsOpen());

  // SQLite itself takes an empty file for a new, empty database, so this refusal has to come from
  // Open.
  WriteBytes(Path("empty.qzd2"), QByteArray());
  EXPECT_FALSE(db.Open(Path("empty.qzd2"), somExisting, &error));

  // 30 bytes repeated 300 times make 9000, far more than SQLite's 100-byte header, so the file is
  // refused for its content and not for being short.
  WriteBytes(Path("text.qzd2"), QByteArray("Call,Date\r\nDL1ABC,2024-01-01\r\n").repeated(300));
  EXPECT_FALSE(db.Open(Path("text.qzd2"), somExisting, &error));
  EXPECT_THAT(error.toStdString(), testing::HasSubstr("not a database"));

  MakeSampleDatabase(Path("cut.qzd2"), 2000);
  TruncateFile(Path("cut.qzd2"));
  // The damage has to show in Open itself, not first in some later query.
  EXPECT_FALSE(db.Open(Path("cut.qzd2"), somExisting, &error));
  EXPECT_FALSE(db.IsOpen());
}

TEST_F(SqliteDatabaseTest, CreateOpensCloseAndReopenWithTheSystemsSettings)
{
  {
    // The block closes this connection, so the second one sees only what reached the file.
    TSqlConnection db;
    ASSERT_TRUE(db.Open(Path("new.qzd2"), somCreate));
    db.Execute("CREATE TABLE Log (Call TEXT); INSERT INTO Log VALUES ('DL1ABC')");
  }
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("new.qzd2"), somExisting));
  EXPECT_EQ(db.QueryValue("PRAGMA journal_mode").toString(), "delete");
  EXPECT_EQ(db.QueryValue("PRAGMA synchronous").toInt(), 3);  // EXTRA: the journal's deletion is synced too
  // SQLite keeps this setting per connection and not in the file, so each Open has to make it.
  EXPECT_EQ(db.QueryValue("PRAGMA foreign_keys").toInt(), 1);
  // Above zero, a statement that meets a lock waits for a while instead of failing at once.
  EXPECT_GT(db.QueryValue("PRAGMA busy_timeout").toInt(), 0);
  EXPECT_EQ(db.QueryValue("SELECT Call FROM Log").toString(), "DL1ABC");
  EXPECT_EQ(db.FileName(), Path("new.qzd2"));
}

TEST_F(SqliteDatabaseTest, BoundValuesRoundTripByIndexAndName)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("b.qzd2"), somCreate));
  db.Execute("CREATE TABLE T (I INTEGER, R REAL, S TEXT, B BLOB, N TEXT)");
  TSqlStatement insert = db.Prepare("INSERT INTO T VALUES (:I, :R, :S, :B, :N)");
  // 1099511627776 does not fit in 32 bits, so a narrowing anywhere on the way would show.
  insert.Bind(":I", qint64(1) << 40);
  insert.Bind(":R", 14.074);
  insert.Bind(":S", QStringLiteral("Ёлка 'x'; DROP TABLE T"));
  // The length is given because the first byte is zero and would end a C string.
  insert.Bind(":B", QByteArray("\0\1\2", 3));
  // A null QString is stored as NULL, while the empty but not null one bound below is stored as
  // ''.
  insert.Bind(":N", QString());
  insert.Execute();
  insert.Reset();
  // Resetting a SQLite statement keeps its bindings; without this call the second row would repeat
  // the first row's R, B and N.
  insert.ClearBindings();
  insert.Bind(1, QVariant(true));
  insert.Bind(3, QVariant(QString("")));
  insert.Execute();

  TSqlStatement select = db.Prepare("SELECT I, R, S, B, N FROM T ORDER BY rowid");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.ColumnInt64(0), qint64(1) << 40);
  EXPECT_DOUBLE_EQ(select.ColumnDouble(1), 14.074);
  EXPECT_EQ(select.ColumnText(2), QStringLiteral("Ёлка 'x'; DROP TABLE T"));
  EXPECT_EQ(select.ColumnBlob(3), QByteArray("\0\1\2", 3));
  EXPECT_TRUE(select.IsNull(4));
  EXPECT_EQ(select.ColumnName(2), "S");
  ASSERT_TRUE(select.Step());
  // The bool bound above comes back as the integer 1.
  EXPECT_EQ(select.ColumnValue(0), QVariant(qint64(1)));
  EXPECT_TRUE(select.IsNull(1));
  EXPECT_FALSE(select.IsNull(2));  // '' is not NULL
  EXPECT_FALSE(select.Step());

  EXPECT_THROW(insert.ParamIndex(":Missing"), TSqlError);
  EXPECT_THROW(db.Prepare("SELECT * FROM NoSuchTable"), TSqlError);
}

// Texts bound to one parameter again and again, longer and shorter, each
// reach the table whole; a statement under way keeps reading the text bound
// before a bind it refuses.
TEST_F(SqliteDatabaseTest, TextsReboundToAParameterKeepEachValue)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("t.qzd2"), somCreate));
  db.Execute("CREATE TABLE T (A TEXT, B TEXT)");
  // Long and short texts alternate, so the remains of a longer one would show in the next.
  const QStringList values = {"DL1ABC", "Ёлка und eine lange Bemerkung", "", "K1", QString(300, 'x'), "ü"};
  TSqlStatement insert = db.Prepare("INSERT INTO T VALUES (?1, ?2)");
  for (const QString& value : values) {
    insert.Bind(1, value);
    insert.Bind(2, value + value);
    insert.Execute();
    // SQLite refuses to bind to a statement that has run and was not reset.
    insert.Reset();
  }
  // The third column returns the parameter itself, so each row shows which text the running
  // statement reads.
  TSqlStatement select = db.Prepare("SELECT A, B, ?1 FROM T ORDER BY rowid");
  select.Bind(1, QStringLiteral("first"));
  for (const QString& value : values) {
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.ColumnText(0), value);
    EXPECT_FALSE(select.IsNull(0));
    EXPECT_EQ(select.ColumnText(1), value + value);
    EXPECT_EQ(select.ColumnText(2), "first");
    EXPECT_THROW(select.Bind(1, QStringLiteral("second")), TSqlError);
  }
  EXPECT_FALSE(select.Step());
}

// One read gives a column's class with its bytes or its number; numbers
// convert as ColumnInt64 and ColumnDouble do (a float truncated or clamped).
TEST_F(SqliteDatabaseTest, ColumnReadGivesClassAndValueAsTheColumnCallsDo)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("r.qzd2"), somCreate));
  TSqlStatement select = db.Prepare("SELECT 1099511627776, -14.9, 1e30, 'Ёлка', '', X'000102', X'', NULL, '7a'");
  ASSERT_TRUE(select.Step());
  for (int column : {0, 1, 2}) {
    const TSqlColumnValue value = select.ColumnRead(column);
    EXPECT_EQ(value.Type, column == 0 ? sctInteger : sctFloat) << column;
    EXPECT_EQ(value.Integer, select.ColumnInt64(column)) << column;
    EXPECT_EQ(value.Float, select.ColumnDouble(column)) << column;
    EXPECT_EQ(value.Data, nullptr) << column;
  }
  // Truncation goes towards zero: -14.9 gives -14, not -15.
  EXPECT_EQ(select.ColumnRead(1).Integer, -14);
  // 1e30 is beyond 64 bits and is clamped to 9223372036854775807.
  EXPECT_EQ(select.ColumnRead(2).Integer, std::numeric_limits<qint64>::max());

  const TSqlColumnValue text = select.ColumnRead(3);
  EXPECT_EQ(text.Type, sctText);
  EXPECT_EQ(text.Bytes(), QStringLiteral("Ёлка").toUtf8());
  EXPECT_EQ(text.Integer, 0);
  const TSqlColumnValue empty = select.ColumnRead(4);
  EXPECT_EQ(empty.Type, sctText);
  EXPECT_NE(empty.Data, nullptr);  // '' is a text, not NULL
  EXPECT_EQ(empty.Size, 0);
  // Text is not converted: the caller asks the column call for its number.
  EXPECT_EQ(select.ColumnRead(8).Integer, 0);
  // SQLite converts the leading digits of '7a' and drops the rest.
  EXPECT_EQ(select.ColumnInt64(8), 7);

  const TSqlColumnValue blob = select.ColumnRead(5);
  EXPECT_EQ(blob.Type, sctBlob);
  EXPECT_EQ(blob.Bytes(), QByteArrayView("\0\1\2", 3));
  EXPECT_EQ(select.ColumnRead(6).Type, sctBlob);
  EXPECT_EQ(select.ColumnRead(6).Size, 0);

  const TSqlColumnValue null = select.ColumnRead(7);
  EXPECT_TRUE(null.IsNull());
  EXPECT_EQ(null.Data, nullptr);
  EXPECT_EQ(null.Integer, 0);
  EXPECT_EQ(null.Float, 0);
  EXPECT_FALSE(select.Step());
}

// A row function sees each row's values as the statement's column calls
// give them, and its result goes out byte for byte (a NUL and bytes that
// are not UTF-8 included); false from the callback is NULL.
TEST_F(SqliteDatabaseTest, RowFunctionReadsItsArgumentsAsTheColumnCallsDo)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("f.qzd2"), somCreate));
  // A, B and C have no declared type, so SQLite stores each value in the class it was given,
  // without conversion.
  db.Execute("CREATE TABLE T (K INTEGER PRIMARY KEY, A, B, C)");
  // The last value is text with the bytes 4A FC, which is not valid UTF-8 and so tests that bytes
  // pass through unchanged.
  db.Execute(
      "INSERT INTO T (A, B, C) VALUES (1099511627776, -14.9, 'J\xC3\xBCrgen'), "
      "(X'00FF4A', '7a', NULL), ('', 1e30, CAST(X'4AFC' AS TEXT))");
  const QString columns = "A, B, C";
  QStringList fromFunction;
  // Generic, so the same code reads the function's arguments and the statement's columns. Bytes
  // are written as hex to keep zero bytes and broken UTF-8 visible in the comparison.
  const auto show = [](const auto& Row, int Column) {
    const TSqlColumnValue value = Row.ColumnRead(Column);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(value.Type)
        .arg(QString::fromLatin1(value.Bytes().toByteArray().toHex()))
        .arg(value.Integer)
        .arg(value.Float)
        .arg(Row.ColumnInt64(Column))
        .arg(Row.ColumnDouble(Column))
        .arg(QString::fromLatin1(Row.ColumnBytes(Column).toByteArray().toHex()));
  };
  // The callback captures by reference, so the lists it fills are declared before the function and
  // outlive it.
  TSqlRowFunction function(db, "Probe", [&](const TSqlValues& Values, QByteArray& Result) {
    EXPECT_EQ(Values.ColumnCount(), 3);
    TSqlColumnValue all[3];
    // Reading all the columns in one call must agree with reading them one by one.
    Values.ColumnsRead(3, all);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(all[i].Type, Values.ColumnRead(i).Type);
      EXPECT_EQ(all[i].Bytes(), Values.ColumnRead(i).Bytes());
      fromFunction << show(Values, i) + "|" + Values.ColumnText(i);
    }
    // True for the second row alone, whose C is NULL; its result is then NULL.
    if (Values.ColumnRead(2).IsNull()) {
      return false;
    }
    Result = QByteArray("\0\xFF", 2) + Values.ColumnBytes(2).toByteArray();
    return true;
  });
  TSqlStatement rows = db.Prepare("SELECT " + function.Name() + "(" + columns + ") FROM T ORDER BY K");
  QList<TSqlColumnValue> results;
  QByteArrayList resultBytes;
  while (rows.Step()) {
    results << rows.ColumnRead(0);
    // Copied at once, as SQLite may free or overwrite a column's bytes at the next step.
    resultBytes << results.last().Bytes().toByteArray();
  }
  TSqlStatement plain = db.Prepare("SELECT " + columns + " FROM T ORDER BY K");
  QStringList fromStatement;
  while (plain.Step()) {
    for (int i = 0; i < 3; ++i) {
      fromStatement << show(plain, i) + "|" + plain.ColumnText(i);
    }
  }
  // Both statements sort by K, so the nine entries, three rows of three columns, line up.
  EXPECT_EQ(fromFunction, fromStatement);
  ASSERT_EQ(results.size(), 3);
  EXPECT_EQ(results[0].Type, sctBlob);
  // Two bytes put in front and seven for the name, whose second letter takes two bytes in UTF-8.
  EXPECT_EQ(resultBytes[0], QByteArray("\0\xFFJ\xC3\xBCrgen", 9));
  EXPECT_TRUE(results[1].IsNull());
  EXPECT_EQ(resultBytes[2], QByteArray("\0\xFFJ\xFC", 4));
}

// What the callback throws fails the step with its message and leaves the
// statement to run again; a view or trigger of the file cannot call the
// function. Once its object is gone a call fails, also when SQLite could
// not remove the function then because another statement was under way,
// and the next function of that name is a new one.
TEST_F(SqliteDatabaseTest, RowFunctionFailsTheStepAndEndsWithItsObject)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("g.qzd2"), somCreate));
  db.Execute("CREATE TABLE T (V INTEGER)");
  db.Execute("INSERT INTO T VALUES (1), (2)");
  // Makes a callback that multiplies its argument by Factor. Fail is read at every call, so a test
  // can switch the error off while the function stays registered; with a null pointer it never
  // throws.
  const auto times = [](qint64 Factor, const bool* Fail) {
    return [Factor, Fail](const TSqlValues& Values, QByteArray& Result) {
      if (Fail != nullptr && *Fail && Values.ColumnInt64(0) == 2) {
        throw std::runtime_error("no record for 2");
      }
      Result = QByteArray::number(Values.ColumnInt64(0) * Factor);
      return true;
    };
  };
  // Prepared here but stepped only at the end of the block, so that it is under way when the
  // function's object goes.
  TSqlStatement underWay = db.Prepare("SELECT V FROM T");
  QString oldName;
  {
    bool fail = true;
    TSqlRowFunction function(db, "Made", times(10, &fail));
    oldName = function.Name();
    // In the order of the table: with a sort, every row is made before the
    // first step returns.
    TSqlStatement rows = db.Prepare("SELECT " + oldName + "(V) FROM T ORDER BY rowid");
    // Row 1 passes, as the callback throws only for 2; the error belongs to the second step.
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.ColumnBytes(0), "10");
    try {
      rows.Step();
      FAIL() << "the callback's exception was lost";
    } catch (const TSqlError& e) {
      EXPECT_THAT(e.Text().toStdString(), testing::HasSubstr("no record for 2"));
    }
    // Starts the failed statement from the first row again; with the error switched off the rows
    // give 10 and then 20.
    rows.Reset();
    fail = false;
    ASSERT_TRUE(rows.Step());
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.ColumnBytes(0), "20");

    db.Execute("CREATE VIEW W AS SELECT " + oldName + "(V) FROM T");
    // Creating the view is allowed; using it is what fails.
    EXPECT_THROW(db.QueryValue("SELECT * FROM W"), TSqlError);
    // Leaves the statement on a row beyond the end of the block, where SQLite refuses to remove a
    // function; it must not be reset before the checks below.
    ASSERT_TRUE(underWay.Step());
  }
  try {
    db.QueryValue("SELECT " + oldName + "(V) FROM T");
    FAIL() << "a function whose object is gone was called";
  } catch (const TSqlError& e) {
    // The name still leads to a callback, which answers with this message instead of using the
    // destroyed object.
    EXPECT_THAT(e.Text().toStdString(), testing::HasSubstr("ended"));
  }
  TSqlRowFunction again(db, "Made", times(3, nullptr));
  EXPECT_NE(again.Name(), oldName);
  // The descending order puts 2 first, and 2 times 3 gives the 6 that QueryValue takes from the
  // first row.
  EXPECT_EQ(db.QueryValue("SELECT " + again.Name() + "(V) FROM T ORDER BY V DESC").toByteArray(), "6");
  underWay.Reset();
}

TEST_F(SqliteDatabaseTest, ErrorsCarryTheEngineCodeAndTheStatementRunsAgain)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("e.qzd2"), somCreate));
  db.Execute("CREATE TABLE T (K INTEGER PRIMARY KEY)");
  TSqlStatement insert = db.Prepare("INSERT INTO T VALUES (?)");
  insert.Bind(1, 1);
  insert.Execute();
  // The bound 1 survives the reset, so running again inserts the same key twice.
  insert.Reset();
  try {
    insert.Execute();
    FAIL() << "duplicate key accepted";
  } catch (const TSqlError& e) {
    // The low byte holds the primary code even when the engine reports an extended one: 1555, for
    // a primary key, gives 19.
    EXPECT_EQ(e.Code() & 0xFF, SQLITE_CONSTRAINT);
  }
  // No Reset comes before this bind, so the wrapper must have made the failed statement ready
  // again by itself.
  insert.Bind(1, 2);
  insert.Execute();
  EXPECT_EQ(db.QueryValue("SELECT count(*) FROM T").toInt(), 2);
  EXPECT_EQ(db.LastInsertRowId(), 2);
}

TEST_F(SqliteDatabaseTest, TransactionsRollBackUnlessCommittedAndNestAsSavepoints)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("t.qzd2"), somCreate));
  db.Execute("CREATE TABLE T (V INTEGER)");
  {
    TSqlTransaction outer(db);
    db.Execute("INSERT INTO T VALUES (1)");
    {
      TSqlTransaction inner(db);
      db.Execute("INSERT INTO T VALUES (2)");
    }  // inner rolled back
    {
      TSqlTransaction inner(db);
      db.Execute("INSERT INTO T VALUES (3)");
      inner.Commit();
    }
    // Committing the inner one only releases its savepoint; the outer transaction is still open.
    EXPECT_TRUE(db.InTransaction());
    outer.Commit();
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(db.QueryValue("SELECT group_concat(V) FROM T").toString(), "1,3");
  {
    // Never committed, so its destructor undoes the DELETE and both rows are back.
    TSqlTransaction dropped(db);
    db.Execute("DELETE FROM T");
  }
  EXPECT_EQ(db.QueryValue("SELECT count(*) FROM T").toInt(), 2);
  {
    TSqlTransaction aside(db);
    db.Execute("INSERT INTO T VALUES (4)");
    // This form of Commit takes a callable; when it returns, the transaction must be over and the
    // row stored, as after the plain one.
    aside.Commit([] {});
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(db.QueryValue("SELECT group_concat(V) FROM T").toString(), "1,3,4");
}

// held() returns only once the test lets it: a statement that runs aside
// until the waiting thread has been served.
class TReleasedByWaiter {
public:
  explicit TReleasedByWaiter(TSqlConnection& Db)
  {
    // SQLite keeps the bare pointer to this object, so the object must outlive every statement
    // that calls held().
    sqlite3_create_function(Db.Handle(), "held", 0, SQLITE_UTF8, this, &Held, nullptr, nullptr);
  }
  void Release()
  {
    const std::lock_guard lock(FLock);
    // Set under the lock, so the change cannot slip between the waiter's check of the flag and its
    // sleep.
    FReleased = true;
    FRelease.notify_all();
  }

private:
  static void Held(sqlite3_context* Context, int, sqlite3_value**)
  {
    auto* self = static_cast<TReleasedByWaiter*>(sqlite3_user_data(Context));
    std::unique_lock lock(self->FLock);
    // The predicate is checked before sleeping, so a Release that came first is not missed. The
    // time limit ends the wait if no Release comes, and the result is then 0 instead of 1.
    self->FRelease.wait_for(lock, std::chrono::seconds(60), [self] { return self->FReleased; });
    sqlite3_result_int(Context, self->FReleased ? 1 : 0);
  }

  std::mutex FLock;
  std::condition_variable FRelease;
  bool FReleased = false;
};

// A statement run aside keeps the caller served, and what the caller asks of
// the connection meanwhile waits for the statement's end.
TEST_F(SqliteDatabaseTest, AsideStatementServesTheCallerAndFencesTheConnection)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("aside.qzd2"), somCreate));
  TReleasedByWaiter held(db);
  int served = 0;
  QVariant seen;
  db.ExecuteAside("CREATE TABLE T AS SELECT held() AS V", [&] {
    // The callback may run many times while the statement is under way; only its first call
    // releases and queries.
    if (served++ == 0) {
      held.Release();
      // Asked while the CREATE may still be running: it has to wait for the end, or the table
      // would not be there yet.
      seen = db.QueryValue("SELECT sum(V) FROM T");
    }
  });
  EXPECT_GE(served, 1);
  // 1 shows both that the query saw the finished table and that held() was released and did not
  // run out of time.
  EXPECT_EQ(seen.toInt(), 1);
}

// The statement's error reaches the caller, as does a text of two
// statements (neither runs); so does an error of the caller's own wait, once
// the statement has ended. The connection goes on working.
TEST_F(SqliteDatabaseTest, AsideErrorsReachTheCallerAfterTheStatement)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("aside.qzd2"), somCreate));
  try {
    db.ExecuteAside("INSERT INTO Missing VALUES (1)", {});
    FAIL() << "no error for a missing table";
  } catch (const TSqlError& e) {
    EXPECT_THAT(e.Text().toStdString(), testing::HasSubstr("Missing"));
  }
  EXPECT_THROW(db.ExecuteAside("CREATE TABLE A (X); DROP TABLE A", {}), TSqlError);
  EXPECT_FALSE(db.TableExists("A"));
  TReleasedByWaiter held(db);
  EXPECT_THROW(db.ExecuteAside("CREATE TABLE T AS SELECT held() AS V",
                               [&] {
                                 // Released before the throw, as the exception is passed on only
                                 // after the statement ends, and that would otherwise take the
                                 // full time limit of held().
                                 held.Release();
                                 throw std::runtime_error("window closed");
                               }),
               std::runtime_error);
  // The caller's exception did not undo the statement: its table is there with the released value.
  EXPECT_EQ(db.QueryValue("SELECT sum(V) FROM T").toInt(), 1);
}

TEST(SqlNameTest, QuotingKeepsAnyNameOneIdentifier)
{
  EXPECT_EQ(QuoteSqlName("Log"), "\"Log\"");
  EXPECT_EQ(QuoteSqlName("My Log"), "\"My Log\"");
  EXPECT_EQ(QuoteSqlName("a\"b"), "\"a\"\"b\"");

  TSqlConnection db;
  ASSERT_TRUE(db.Open(":memory:", somCreate));
  db.Execute("CREATE TABLE Victim (x)");
  // Were the quote inside not doubled, the name would end at it and the rest would run as a DROP
  // TABLE.
  const QString hostile = "x\"; DROP TABLE Victim; --";
  db.Execute("CREATE TABLE " + QuoteSqlName(hostile) + " (y)");
  // The table was created as Victim, so the lookup ignores case as SQLite does.
  EXPECT_TRUE(db.TableExists("victim"));
  EXPECT_TRUE(db.TableExists(hostile));
  EXPECT_EQ(db.TableNames(), QStringList({"Victim", hostile}));
  EXPECT_EQ(db.ColumnNames(hostile), QStringList{"y"});
}

TEST(SqlNameTest, ValidNamesOfLogsAndTables)
{
  struct TCase {
    QString Name;
    bool Valid;
  };
  // The cases mark the limits: a space is accepted inside but not at either end, 64 characters
  // pass and 65 do not, and the sqlite_ prefix, which SQLite reserves, is refused in both cases of
  // letters.
  const TCase cases[] = {
      {"Log", true},
      {"My log 2024", true},
      {"Контест", true},
      {"R-7_QSO", true},
      {"", false},
      {" Log", false},
      {"Log ", false},
      {"a.b", false},
      {"a!b", false},
      {"a`b", false},
      {"a[b]", false},
      {"a\"b", false},
      {"a;b", false},
      {"a\nb", false},
      {"sqlite_x", false},
      {"SQLITE_master", false},
      {QString(64, 'x'), true},
      {QString(65, 'x'), false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsValidSqlName(c.Name), c.Valid) << c.Name.toStdString();
  }
}

TEST(SqlFunctionsTest, TimeAndDatePartsOfDaySerials)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(":memory:", somCreate));
  const double date = DateToSerial(QDate(2024, 3, 9));
  const double almostEleven = TimeToSerial(QTime(10, 59, 59, 600));  // rounds to 11:00:00
  struct TCase {
    QString Sql;
    QVariant Expected;
  };
  // Seventeen digits carry a double through the SQL text unchanged. Times are rounded to the
  // second, so 23:59:59.8 becomes midnight and gives hour 0, while a date plus 0.75 stays on its
  // day. Hour(-1.25) takes the fraction without its sign, a quarter of a day, which is 6. Int
  // rounds down, so -2.5 gives -3.
  const TCase cases[] = {
      {QString("SELECT Hour(%1)").arg(almostEleven, 0, 'g', 17), 11},
      {QString("SELECT Minute(%1)").arg(almostEleven, 0, 'g', 17), 0},
      {QString("SELECT Second(%1)").arg(almostEleven, 0, 'g', 17), 0},
      {QString("SELECT Minute(%1)").arg(date + TimeToSerial(QTime(13, 47, 10)), 0, 'g', 17), 47},
      {QString("SELECT Hour(%1)").arg(TimeToSerial(QTime(23, 59, 59, 800)), 0, 'g', 17), 0},
      {"SELECT Hour(-1.25)", 6},
      {QString("SELECT Year(%1)").arg(date), 2024},
      {QString("SELECT Month(%1)").arg(date), 3},
      {QString("SELECT Day(%1)").arg(date + 0.75), 9},
      {"SELECT Int('01')", 1},
      {"SELECT Int(2.7)", 2},
      {"SELECT Int(-2.5)", -3},
      {"SELECT Len('Ёлка')", 4},
      {"SELECT Len('')", 0},
      {"SELECT Hour(NULL)", QVariant()},
      {"SELECT Minute('abc')", QVariant()},
      {"SELECT Len(NULL)", QVariant()},
      {"SELECT hour(0.5)", 12},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(db.QueryValue(c.Sql).toString(), c.Expected.toString()) << c.Sql.toStdString();
    // Checked apart from the text, as NULL and '' both turn into an empty string.
    EXPECT_EQ(db.QueryValue(c.Sql).isNull(), c.Expected.isNull()) << c.Sql.toStdString();
  }
}

// The sign of SQLite's own NOCASE comparison of two texts, on a connection
// of the library's alone.
class TBuiltInNoCase {
public:
  TBuiltInNoCase()
  {
    sqlite3_open(":memory:", &FDb);
    // Prepared once and used again for each pair; the numbered parameters let both comparisons
    // read the same two texts.
    sqlite3_prepare_v2(FDb,
                       "SELECT CASE WHEN ?1 < ?2 COLLATE NOCASE THEN -1 WHEN ?1 = ?2 COLLATE NOCASE THEN 0 ELSE 1 END",
                       -1, &FCompare, nullptr);
  }
  ~TBuiltInNoCase()
  {
    // The statement goes first, as sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(FCompare);
    sqlite3_close(FDb);
  }
  int Compare(const std::string& A, const std::string& B)
  {
    // SQLITE_STATIC makes SQLite read the caller's bytes without a copy, which holds as both
    // strings outlive the step. The explicit size keeps zero bytes inside the text.
    sqlite3_bind_text(FCompare, 1, A.data(), int(A.size()), SQLITE_STATIC);
    sqlite3_bind_text(FCompare, 2, B.data(), int(B.size()), SQLITE_STATIC);
    sqlite3_step(FCompare);
    const int result = sqlite3_column_int(FCompare, 0);
    sqlite3_reset(FCompare);
    return result;
  }
  sqlite3* Handle() const { return FDb; }

private:
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FCompare = nullptr;
};

int Sign(int Value)
{
  // Reduces any comparison result to -1, 0 or 1: 32 gives 1 - 0, and -5 gives 0 - 1.
  return (Value > 0) - (Value < 0);
}

// Texts of the bytes where NOCASE is easy to get wrong (the letters of both
// cases, the signs between Z and a, zero bytes, bytes above ASCII), pairs
// that share a prefix longer than eight bytes in another case.
std::vector<std::pair<std::string, std::string>> NoCasePairs()
{
  using namespace std::string_literals;
  // The s suffix keeps zero bytes and what follows them; a plain literal would end at the first
  // one.
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"", ""},
      {"", "a"},
      {"DL1ABC", "dl1abc"},
      {"DL1ABC", "DL10ABC"},
      {"Z", "_"},
      {"z", "_"},
      {"[", "a"},
      {"a\0b"s, "a\0c"s},
      {"a\0b"s, "a\0cd"s},
      {"a\0"s, "a"},
      {"a"s, "a\0"s},
      {"ab\0"s, "aB\1"s},
      {"\xc3\xa4", "\xc3\x84"},
      {"Germany Berlin Mitte", "GERMANY berlin mitte"},
      {"Germany Berlin Mittelstadt", "GERMANY berlin mitte"},
      {"abcdefgh\0ijklmn"s, "ABCDEFGH\0zz"s},
  };
  const std::string alphabet = "\0\1AZamzM[_`{09 \x7f\x80\xc3\xff"s;
  // The fixed seed lets a failing pair come up again in the next run.
  std::mt19937 random(4711);
  const auto text = [&](size_t Length) {
    std::string made;
    for (size_t i = 0; i < Length; ++i) {
      made += alphabet[random() % alphabet.size()];
    }
    return made;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string prefix = text(random() % 20);
    std::string other = prefix;
    for (char& c : other) {
      // Only letters are changed: flipping 0x20 turns A (0x41) into a (0x61), but would also turn
      // [ into {, which NOCASE tells apart. The cast matters, as isalpha is undefined for negative
      // char values.
      if (random() % 2 == 0 && std::isalpha(static_cast<unsigned char>(c))) {
        c = char(c ^ 0x20);
      }
    }
    // The shared prefix has up to 19 bytes and each tail up to 3, so many pairs are decided late,
    // by the tails or by length alone.
    pairs.emplace_back(prefix + text(random() % 4), other + text(random() % 4));
  }
  return pairs;
}

// The system's NOCASE orders every text as SQLite's own does: the indexes of
// existing log files stay in order, built by either and checked by the other.
TEST(SqlFunctionsTest, NoCaseOrdersAsSQLitesOwn)
{
  TBuiltInNoCase builtIn;
  const auto pairs = NoCasePairs();
  for (const auto& [a, b] : pairs) {
    // Only the sign is compared, as the size of the comparison's result has no meaning.
    ASSERT_EQ(Sign(SqlNoCaseCompare(a.data(), int(a.size()), b.data(), int(b.size()))), builtIn.Compare(a, b))
        << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
  }
  // A null pointer sorts before an empty text, and the next line checks the same from the other
  // side.
  EXPECT_EQ(SqlNoCaseCompare(nullptr, 0, "", 0), -1);
  EXPECT_EQ(SqlNoCaseCompare("", 0, nullptr, 0), 1);

  QTemporaryDir dir;
  const QString ours = dir.filePath("ours.qzd2");
  const QString theirs = dir.filePath("theirs.qzd2");
  {
    // The block closes the connection before the file is copied, so the copy holds everything.
    TSqlConnection db;
    ASSERT_TRUE(db.Open(ours, somCreate));
    db.Execute("CREATE TABLE T (S TEXT COLLATE NOCASE); CREATE INDEX T_S ON T (S)");
    // One transaction for more than 20000 rows; otherwise each insert would commit and sync by
    // itself.
    TSqlTransaction transaction(db);
    TSqlStatement insert = db.Prepare("INSERT INTO T VALUES (?1)");
    for (const auto& pair : pairs) {
      // The length is passed along, so texts with zero bytes enter the index whole.
      insert.BindText(1, pair.first.data(), qsizetype(pair.first.size()));
      insert.Execute();
      insert.Reset();
    }
    transaction.Commit();
  }
  ASSERT_TRUE(QFile::copy(ours, theirs));
  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open(theirs.toUtf8().constData(), &plain), SQLITE_OK);
  // The plain library rebuilds the copy's index with its own NOCASE; the wrapper's integrity check
  // below then walks that index with the system's comparison and would report any entry out of
  // order.
  sqlite3_exec(plain, "REINDEX T_S", nullptr, nullptr, nullptr);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(plain, "PRAGMA integrity_check", -1, &check, nullptr);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(plain);
  TSqlConnection db;
  ASSERT_TRUE(db.Open(theirs, somExisting));
  EXPECT_EQ(db.QueryValue("PRAGMA integrity_check").toString(), "ok");
  // The same object goes on to a second file without being closed first, so Open must let go of
  // the one before.
  ASSERT_TRUE(db.Open(ours, somExisting));
  EXPECT_EQ(db.QueryValue("PRAGMA integrity_check").toString(), "ok");
}

}  // namespace
