/*
 * Checks the imports that fill the program's reference database, and the rules that give a log's
 * QSOs another country for a period. The import tests work on the fixture's private copy of
 * DataBase.mdb: they write or generate a small input file, run the import and read the rows back
 * with Value. The NonStandardCalls tests do without the fixture: one builds a log with just the
 * columns it needs and its own lookup, the other writes rules to a file and reads them again.
 */
#include "refdata/ReferenceTables.h"

#include "logstore/FieldTags.h"
#include "logstore/LogCorrections.h"

#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class ReferenceTables : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString file = FDir.filePath(QStringLiteral("DataBase.mdb"));
    ASSERT_TRUE(QFile::copy(TestProgramFolder() + QStringLiteral("/DATA/DataBase.mdb"), file));
    // QFile::copy carries the source's permissions over, so the copy of a read-only file could not
    // be written without this.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(FDb.Open(file, somExisting));
  }

  // The file name is fixed, so a second call within one test replaces the earlier text.
  QString WriteFile(const QByteArray& Text)
  {
    const QString name = FDir.filePath(QStringLiteral("list.txt"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
    return name;
  }

  QString Value(const QString& Sql) { return FDb.QueryValue(Sql).toString(); }

  // FDb is declared after FDir and is therefore destroyed first, before the folder that holds its
  // file is removed.
  QTemporaryDir FDir;
  TSqlConnection FDb;
};

}  // namespace

TEST_F(ReferenceTables, LocatorsFileCases)
{
  const QString file = WriteFile(
      "// remark\n"
      "K1ABC  FN42AB\n"
      "dl1xyz jo62qm\n"
      "K1ABC  FN42AC\n"
      "       JO00AA\n"
      "ZZZZZZ\n"
      "G4AAA  IO91WM\n");
  // The count is of lines stored, not of calls: K1ABC, DL1XYZ and K1ABC again make 3, while the
  // table keeps two rows because FN42AC replaces FN42AB. The line without a call and the ZZZZZZ
  // line add nothing, and G4AAA after them has no row either.
  EXPECT_EQ(LoadLocatorsFile(FDb, file, nullptr), 3);
  EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(Call || '=' || Locator, ' ') FROM Locators")),
            QStringLiteral("K1ABC=FN42AC DL1XYZ=JO62QM"));
  // A missing file gives -1, which cannot be mistaken for a count.
  EXPECT_EQ(LoadLocatorsFile(FDb, FDir.filePath(QStringLiteral("none.txt")), nullptr), -1);
  QString call, locator;
  EXPECT_TRUE(ParseLocatorLine(QStringLiteral("K1ABC  FN42AB"), call, locator));
  EXPECT_EQ(call, QStringLiteral("K1ABC"));
  EXPECT_EQ(locator, QStringLiteral("FN42AB"));
  EXPECT_FALSE(ParseLocatorLine(QStringLiteral("// remark"), call, locator));
}

// A callbook as published, written in code page 866 by python3-dbf.
TEST_F(ReferenceTables, Cp866DbfImportsIntoRIC)
{
  const QString dbfFile = FDir.filePath(QStringLiteral("ric.dbf"));
  TChildProcess python;
  ASSERT_TRUE(python.Start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral(ZELQO_SOURCE_DIR "/tests/refdata/fixtures/make_ric_dbf.py"), dbfFile},
                           false));
  // The script has to end with exit code 0 before the import starts, so a failure to generate the
  // table stops the test here and is not taken for an import error.
  ASSERT_TRUE(WaitForCondition(20000, [&python] { return !python.Running(); }));
  ASSERT_EQ(python.ExitCode(), 0);
  // An older entry of the same call is updated, not doubled.
  FDb.Execute(QStringLiteral("INSERT INTO RIC (CALL, FAM) VALUES ('UA3ABC', 'old')"));
  QString error;
  int lastPosition = 0;
  // The 2 counts the updated UA3ABC as well as the new RA9XYZ.
  EXPECT_EQ(ImportRICCallbook(
                FDb, dbfFile,
                [&lastPosition](int Position, int) {
                  lastPosition = Position;
                  return true;
                },
                error),
            2)
      << error.toStdString();
  EXPECT_EQ(lastPosition, 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM RIC")).toInt(), 2);
  // The Cyrillic names match only if the file's bytes were converted from code page 866.
  EXPECT_EQ(Value(QStringLiteral("SELECT FAM || ' ' || IM || ' ' || GOR FROM RIC WHERE CALL = 'UA3ABC'")),
            QStringLiteral("Иванов Иван Москва"));
  EXPECT_EQ(Value(QStringLiteral("SELECT URL FROM RIC WHERE CALL = 'RA9XYZ'")),
            QStringLiteral("http://ra9xyz.example.org"));
  ClearRICTable(FDb);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM RIC")).toInt(), 0);

  const QString notDbf = WriteFile("not a table");
  // A file that is no DBF table gives -1 and a message in error, not a count of 0.
  EXPECT_EQ(ImportRICCallbook(FDb, notDbf, nullptr, error), -1);
  EXPECT_FALSE(error.isEmpty());
}

TEST(NonStandardCalls, RuleChangesOnlyQSOsInsideItsPeriod)
{
  QTemporaryDir dir;
  TSqlConnection log;
  ASSERT_TRUE(log.Open(dir.filePath(QStringLiteral("log.qzd2")), somCreate));
  const QString byHand = QuoteSqlName(CountryByHandField);
  log.Execute(QStringLiteral("CREATE TABLE \"My log\" (KeyField INTEGER PRIMARY KEY, Call TEXT, DateQSO REAL, ") +
              byHand +
              QStringLiteral(" INTEGER NOT NULL DEFAULT 0, Country TEXT, P150C TEXT, WAZ INTEGER, ITU INTEGER, "
                             "FlagNumer INTEGER)"));
  struct TQSO {
    const char* Call;
    QDate Date;
  };
  const TQSO qsos[] = {
      {"K1ABC", QDate(1990, 6, 1)},    // inside
      {"K1XYZ", QDate(1990, 12, 31)},  // last day of the period
      {"K1ABC", QDate(1991, 1, 1)},    // after it
      {"K2ABC", QDate(1990, 6, 1)},    // another prefix
      {"K1DEF", QDate(1989, 12, 31)},  // before it
  };
  // The QSOs start with country K, zone 5 and a by-hand flag of 0, so a row the rules leave alone
  // still ends in K:0:5.
  TSqlStatement insert =
      log.Prepare(QStringLiteral("INSERT INTO \"My log\" (Call, DateQSO, Country, WAZ) VALUES (?, ?, 'K', 5)"));
  for (const TQSO& q : qsos) {
    insert.Reset();
    insert.Bind(1, QString::fromLatin1(q.Call));
    insert.Bind(2, DateToSerial(q.Date));
    insert.Execute();
  }
  QStringList looked;
  // Answers true for any call and records what it was asked, so rows left unchanged were excluded
  // by prefix or date and not by a failed lookup.
  const TCountryLookup lookup = [&looked](const QString& Call, TCountryData& Data) {
    looked << Call;
    Data.MainPref = QStringLiteral("KH6");
    Data.P150C = QStringLiteral("KH6");
    Data.WAZ = 31;
    Data.ITU = 61;
    Data.FlagNumer = 110;
    return true;
  };
  const std::vector<TNonStandardRule> rules = {
      {QStringLiteral("K1"), QStringLiteral("KH6"), QDate(1990, 1, 1), QDate(1990, 12, 31)}};
  EXPECT_EQ(ApplyNonStandardRules(log, QStringLiteral("My log"), rules, lookup, nullptr), 2);
  // The new prefix takes the old one's place before the lookup: K1ABC is looked up as KH6ABC. QSOs
  // that the rule does not cover are not looked up.
  EXPECT_EQ(looked, (QStringList{QStringLiteral("KH6ABC"), QStringLiteral("KH6XYZ")}));
  // Call keeps its text, while Country becomes KH6, the by-hand flag 1 and WAZ 31. K1ABC of 1991
  // is untouched although the same call in 1990 changed, so the update goes by QSO, not by call.
  EXPECT_EQ(log.QueryValue(QStringLiteral("SELECT group_concat(Call || ':' || Country || ':' || ") + byHand +
                           QStringLiteral(" || ':' || WAZ, ' ') FROM \"My log\""))
                .toString(),
            QStringLiteral("K1ABC:KH6:1:31 K1XYZ:KH6:1:31 K1ABC:K:0:5 K2ABC:K:0:5 K1DEF:K:0:5"));
  // The table name becomes part of the SQL text, so a name with a quote in it is refused with an
  // exception.
  EXPECT_THROW(ApplyNonStandardRules(log, QStringLiteral("bad\"name"), rules, lookup, nullptr), std::invalid_argument);
}

TEST(NonStandardCalls, RulesTableRoundTrip)
{
  QTemporaryDir dir;
  // The new temporary folder has no Data subfolder yet, so writing the rules has to create it.
  const QString file = dir.filePath(QStringLiteral("Data/NotStandartCallsign.qz"));
  const std::vector<TNonStandardRule> rules = {
      {QStringLiteral("k1"), QStringLiteral("KH6"), QDate(1990, 1, 1), QDate(1990, 12, 31)},
      {QStringLiteral("UA2"), QStringLiteral("UA2F"), QDate(2001, 5, 1), QDate(2002, 1, 31)}};
  ASSERT_TRUE(WriteNonStandardRules(file, rules));
  std::vector<TNonStandardRule> read;
  QString error;
  ASSERT_TRUE(ReadNonStandardRules(file, read, error)) << error.toStdString();
  ASSERT_EQ(read.size(), 2u);
  // Written as k1 and read back as K1: the prefix comes back in capitals.
  EXPECT_EQ(read[0].OldPrefix, QStringLiteral("K1"));
  EXPECT_EQ(read[1].NewPrefix, QStringLiteral("UA2F"));
  EXPECT_EQ(read[1].FromPeriod, QDate(2001, 5, 1));
  EXPECT_EQ(read[0].ToPeriod, QDate(1990, 12, 31));
  // A missing file counts as having no rules, not as an error. The vector still holds two rules at
  // this point, so the next check also shows that reading empties it.
  EXPECT_TRUE(ReadNonStandardRules(dir.filePath(QStringLiteral("none.qz")), read, error));
  EXPECT_TRUE(read.empty());
}
