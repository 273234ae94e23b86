/*
 * Checks the list of known calls: which rows are sampled, how a list file is imported, and how
 * part of a call is looked up in the list and a log together. Apart from the sampling test, the
 * tests share a fixture that opens the program's MasterDat.mdb and empties its table first. Rows
 * enter through an import or AddCalls. Searches get file names rather than the open connection,
 * and run as a direct call, on a thread or from a searcher's Tick.
 */
#include "refdata/MasterDat.h"

#include "platform/SqliteDatabase.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// RealMasterScpImports has no skip for a machine without this file, so it has to be installed
// where the tests run.
const QString cMasterScp = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");

class MasterDat : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The file is opened in place, not copied, so rows left by an earlier test are still in it;
    // ClearMasterDat gives the next test an empty table.
    FFile = TestProgramFolder() + QStringLiteral("/DATA/MasterDat.mdb");
    ASSERT_TRUE(FMaster.Open(FFile, somExisting));
    ClearMasterDat(FMaster);
  }

  // QuoteSqlName lets the same helper fill a table whose name has a space, such as My Log.
  void AddCalls(TSqlConnection& Db, const QString& Table, const QStringList& Calls)
  {
    TSqlStatement insert =
        Db.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(Table) + QStringLiteral(" (Call) VALUES (?)"));
    for (const QString& call : Calls) {
      insert.Reset();
      insert.Bind(1, call);
      insert.Execute();
    }
  }

  // The QFile closes when it goes out of scope, so the text is on disk before a caller uses the
  // name. EXPECT is used because ASSERT cannot stand in a function that returns a value.
  QString WriteFile(const QString& Name, const QByteArray& Text)
  {
    const QString name = FDir.filePath(Name);
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    return name;
  }

  QTemporaryDir FDir;
  QString FFile;
  TSqlConnection FMaster;
};

}  // namespace

TEST(MasterDatSampling, TwentyOfManyRows)
{
  // The first twelve rows are taken one by one and the other eight at a fixed step: 10 for 100
  // rows, 2 for 21 rows. With 21 rows the steps after 20 would give 22, 24, 26 and 28, so 21
  // stands there four times.
  const std::vector<int> hundred = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 22, 32, 42, 52, 62, 72, 82, 92};
  EXPECT_EQ(MasterDatSampleRows(100), hundred);
  // Steps past the last row take the last row again.
  const std::vector<int> twentyOne = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 21, 21, 21, 21};
  EXPECT_EQ(MasterDatSampleRows(21), twentyOne);
  EXPECT_EQ(MasterDatSampleRows(3), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(MasterDatSampleRows(0).empty());
}

TEST_F(MasterDat, RealMasterScpImports)
{
  int lastLine = 0;
  bool ok = false;
  const int added = ImportMasterDatFile(
      FMaster, cMasterScp,
      [&lastLine](int Line, int) {
        lastLine = Line;
        return true;
      },
      nullptr, &ok);
  ASSERT_TRUE(ok);
  // The return value counts inserted rows, not lines read. It has to equal both the row count and
  // the number of distinct calls, so a repeated call is neither stored nor counted.
  const qint64 rows = FMaster.QueryValue(QStringLiteral("SELECT COUNT(*) FROM MasterDat")).toLongLong();
  const qint64 distinct = FMaster.QueryValue(QStringLiteral("SELECT COUNT(DISTINCT Call) FROM MasterDat")).toLongLong();
  EXPECT_GT(added, 30000);
  EXPECT_EQ(rows, added);
  EXPECT_EQ(distinct, rows);
  EXPECT_EQ(FMaster.QueryValue(QStringLiteral("SELECT COUNT(*) FROM MasterDat WHERE Call LIKE '%#%'")).toInt(), 0);
  EXPECT_GT(lastLine, added);  // the "#" header lines were read and skipped
  // A second import adds nothing.
  EXPECT_EQ(ImportMasterDatFile(FMaster, cMasterScp, nullptr, nullptr), 0);
}

TEST_F(MasterDat, ImportSkipsCommentsAndDuplicatesAndStopsOnBreak)
{
  // " k1abc " is trimmed and raised to K1ABC, which makes the next line a duplicate. DL1XYZ is
  // dropped whole because its line contains a "#". K1ABC and G4AAA are left, which gives 2.
  const QString file = WriteFile(QStringLiteral("list.scp"), "# comment\n k1abc \nK1ABC\nDL1XYZ # tail\n\nG4AAA\n");
  EXPECT_EQ(ImportMasterDatFile(FMaster, file, nullptr, nullptr), 2);
  EXPECT_EQ(FMaster.QueryValue(QStringLiteral("SELECT group_concat(Call) FROM MasterDat")).toString(),
            QStringLiteral("K1ABC,G4AAA"));
  ClearMasterDat(FMaster);
  EXPECT_EQ(ImportMasterDatFile(
                FMaster, file, [](int Line, int) { return Line < 2; }, nullptr),
            1);
}

TEST_F(MasterDat, SearchUnitesListAndLog)
{
  AddCalls(FMaster, QStringLiteral("MasterDat"), {QStringLiteral("K1ABC"), QStringLiteral("W1ABD")});
  const QString logFile = FDir.filePath(QStringLiteral("log.qzd2"));
  {
    TSqlConnection log;
    ASSERT_TRUE(log.Open(logFile, somCreate));
    log.Execute(QStringLiteral("CREATE TABLE \"My Log\" (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT)"));
    AddCalls(log, QStringLiteral("My Log"),
             {QStringLiteral("K1ABC"), QStringLiteral("N1ABE"), QStringLiteral("N1ABE")});
  }
  const TMasterDatSources sources{FFile, logFile, QStringLiteral("My Log")};
  // K1ABC is in both sources and N1ABE twice in the log, yet each comes back once, in alphabetical
  // order across the two sources.
  EXPECT_EQ(FindInMasterDat(sources, QStringLiteral("1AB")),
            (QStringList{QStringLiteral("K1ABC"), QStringLiteral("N1ABE"), QStringLiteral("W1ABD")}));
  // No match is reported as a list with the single entry cMasterDatUnique, not as an empty list.
  EXPECT_EQ(FindInMasterDat(sources, QStringLiteral("ZZZ")), QStringList{cMasterDatUnique});
  // Wildcards typed by the operator match themselves only.
  EXPECT_EQ(FindInMasterDat(sources, QStringLiteral("1_B")), QStringList{cMasterDatUnique});
  // QSOs logged since the last search are found; a deleted one is gone.
  {
    TSqlConnection log;
    ASSERT_TRUE(log.Open(logFile, somExisting));
    AddCalls(log, QStringLiteral("My Log"), {QStringLiteral("VK2ABF")});
  }
  EXPECT_EQ(FindInMasterDat(sources, QStringLiteral("2AB")), QStringList{QStringLiteral("VK2ABF")});
  {
    TSqlConnection log;
    ASSERT_TRUE(log.Open(logFile, somExisting));
    log.Execute(QStringLiteral("DELETE FROM \"My Log\" WHERE Call = 'VK2ABF'"));
  }
  EXPECT_EQ(FindInMasterDat(sources, QStringLiteral("2AB")), QStringList{cMasterDatUnique});
  // A table name from elsewhere is checked before it reaches SQL.
  EXPECT_THROW(FindInMasterDat({FFile, logFile, QStringLiteral("x\"; DROP")}, QStringLiteral("1AB")),
               std::invalid_argument);
}

TEST_F(MasterDat, StaleSearchResultIsDropped)
{
  AddCalls(FMaster, QStringLiteral("MasterDat"), {QStringLiteral("K1ABC")});
  // Declared before the threads, so it is destroyed after them and the reference in their
  // callbacks stays valid.
  QStringList delivered;
  TFindInMasterDatThread stale({FFile, QString(), QString()}, QStringLiteral("1AB"),
                               [&delivered](const QString&, const QStringList& Entries) { delivered = Entries; });
  // Terminate comes before Start, so the outcome does not depend on how fast the search runs. The
  // second thread, with the same sources and text, shows that K1ABC would have been found.
  stale.Terminate();
  stale.Start();
  stale.WaitFor();
  EXPECT_TRUE(delivered.isEmpty());

  TFindInMasterDatThread current({FFile, QString(), QString()}, QStringLiteral("1AB"),
                                 [&delivered](const QString&, const QStringList& Entries) { delivered = Entries; });
  current.Start();
  EXPECT_TRUE(WaitForCondition(5000, [&delivered] { return !delivered.isEmpty(); }));
  EXPECT_EQ(delivered, QStringList{QStringLiteral("K1ABC")});
}

// The entry's call changes while a search runs: that search's entries never
// reach the window, the next tick searches the new call.
TEST_F(MasterDat, ResultForAnOldCallIsDropped)
{
  AddCalls(FMaster, QStringLiteral("MasterDat"), {QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ")});
  QString entryCall = QStringLiteral("1AB");
  std::vector<QStringList> shown;
  TMasterDatSearcher searcher([&entryCall] { return entryCall; },
                              [this] {
                                return TMasterDatSources{FFile, QString(), QString()};
                              },
                              [&shown](const QStringList& Entries) { shown.push_back(Entries); });
  // This Tick starts a search for 1AB, which K1ABC matches. The searcher gets the call through the
  // lambda, so it can see that the entry has become 1XY and drop the entries.
  EXPECT_FALSE(searcher.Tick());
  entryCall = QStringLiteral("1XY");
  EXPECT_TRUE(WaitForCondition(5000, [&searcher] { return !searcher.Searching(); }));
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(searcher.Tick());
  EXPECT_TRUE(WaitForCondition(5000, [&shown] { return !shown.empty(); }));
  // One delivery in all: the dropped result does not turn up later beside the new one.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], QStringList{QStringLiteral("DL1XYZ")});
  // Two characters empty the list without a search.
  entryCall = QStringLiteral("DL");
  // DL1XYZ contains DL, so the empty list comes from the length rule and not from a failed match.
  // No wait is needed, as the list is delivered before Tick returns.
  EXPECT_FALSE(searcher.Tick());
  EXPECT_EQ(shown.back(), QStringList());
}
