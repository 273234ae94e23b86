/*
 * Exercises the database file helpers on real SQLite files: type mapping, opening, creating, table
 * copying, compaction, backup and blob files. A fixture test usually builds its files in a
 * temporary folder, runs a helper, then compares the file contents, the folder listing and the
 * message boxes collected by TestMessages(). The later tests start a peer process on the same log
 * file and steer by the lines it prints. Those that kill the peer then check that the file is
 * whole and that its row count has not changed.
 */
#include "Utils/MessageBox.h"
#include "logstore/JetDatabase.h"
#include "platform/SqliteFiles.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

#include <map>

using testing::HasSubstr;

namespace {

// Gives every test a folder of its own, so file names can repeat between tests and Files() can be
// compared with an exact list.
class JetDatabaseTest : public testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.path() + QLatin1Char('/') + Name; }
  // Files and folders: a staging folder left behind shows here too.
  QStringList Files() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
  static QString Messages() { return TestMessages().AllText(); }
  // The text of the last box, without the program path MSG puts before it.
  static QString LastText()
  {
    const auto messages = TestMessages().Messages();
    // The box text of an empty message is just the prefix, so its length is the number of
    // characters to cut. With no box shown the result is an empty string, and a text comparison
    // fails instead of reading a missing element.
    return messages.empty() ? QString() : messages.back().Text.mid(MessageBoxText(QString()).size());
  }
  // Connections declared in a test body are destroyed before this member, so they are closed by
  // the time the folder is deleted.
  QTemporaryDir FDir;
};

// The mapping ignores letter case, drops the length in brackets with or without a space before it,
// and falls back to TEXT for a name it does not know.
TEST(JetTypesTest, OldEngineTypesMapToSqliteTypes)
{
  // YESNO carries NOT NULL DEFAULT 0 so that a row inserted without the field reads as false and
  // not as NULL.
  const std::pair<QString, QString> cases[] = {
      {"VARCHAR (50)", "TEXT"},
      {"VARCHAR(15)", "TEXT"},
      {"MEMO", "TEXT"},
      {"INTEGER", "INTEGER"},
      {"SMALLINT", "INTEGER"},
      {"WORD", "INTEGER"},
      {"YESNO", "INTEGER NOT NULL DEFAULT 0"},
      {"FLOAT", "REAL"},
      {"CURRENCY", "REAL"},
      {"DATE", "REAL"},
      {"TIME", "REAL"},
      {"DATETIME", "REAL"},
      {"COUNTER", "INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"LONGBINARY", "BLOB"},
      {"yesno", "INTEGER NOT NULL DEFAULT 0"},
      {"SOMETHING", "TEXT"},
  };
  for (const auto& [jet, sqlite] : cases) {
    EXPECT_EQ(JetTypeToSqlite(jet), sqlite) << jet.toStdString();
  }
  // Text columns get the NOCASE collation, which makes comparisons, sorting and indexes on them
  // ignore the case of ASCII letters. Number columns need none.
  EXPECT_EQ(SqlColumnDefinition("Call", "VARCHAR (50)"), "\"Call\" TEXT COLLATE NOCASE");
  EXPECT_EQ(SqlColumnDefinition("Freq", "FLOAT"), "\"Freq\" REAL");
}

TEST_F(JetDatabaseTest, OpenOfAMissingFileLeavesAnOpenConnectionAndCreatesNothing)
{
  MakeSampleDatabase(Path("a.qzd2"), 3);
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, Path("a.qzd2")));

  // The failed open must leave the connection on a.qzd2. The next test shows the other rule: a
  // file that exists but cannot be read costs the caller the old connection.
  EXPECT_FALSE(OpenADOConnection(connection, Path("missing.qzd2")));
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_EQ(connection.FileName(), Path("a.qzd2"));
  // SQLite can create a missing file while opening it, so a mistyped name could leave an empty
  // database behind.
  EXPECT_FALSE(QFileInfo::exists(Path("missing.qzd2")));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error !");
  EXPECT_EQ(LastText(), "OpenADOConnection error!\r\nFile not found: <" + Path("missing.qzd2") + ">");
  EXPECT_EQ(CreateADOConnection(Path("missing.qzd2")), nullptr);
}

TEST_F(JetDatabaseTest, OpenOfAFileThatIsNoDatabaseClosesTheConnection)
{
  MakeSampleDatabase(Path("a.qzd2"), 3);
  // Bytes without the SQLite file header: the file is found, so the failure comes from opening it,
  // with a different message than for a missing file.
  WriteBytes(Path("text.qzd2"), QByteArray(5000, 'q'));
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, Path("a.qzd2")));
  EXPECT_FALSE(OpenADOConnection(connection, Path("text.qzd2")));
  EXPECT_FALSE(connection.IsOpen());
  EXPECT_EQ(LastText(), "OpenADOConnection error!\r\nCan not open: <" + Path("text.qzd2") + ">");
}

TEST_F(JetDatabaseTest, CreateMakesAnEmptyDatabaseAndNeverReplacesAFile)
{
  QString error;
  CreateJetDatabase(Path("new.qzd2"), error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // SQLite writes nothing to a new file until something is stored, so a size above zero shows that
  // a real database header was written.
  EXPECT_GT(QFileInfo(Path("new.qzd2")).size(), 0);
  auto connection = CreateADOConnection(Path("new.qzd2"));
  ASSERT_TRUE(connection);
  EXPECT_TRUE(connection->TableNames().isEmpty());
  // An open connection can keep journal files beside the database; closing it keeps them out of
  // the folder listing at the end.
  connection.reset();

  MakeSampleDatabase(Path("old.qzd2"), 5);
  // The error text was empty after the first call, so what it holds now comes from this refusal.
  CreateJetDatabase(Path("old.qzd2"), error);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(CountRows(Path("old.qzd2")), 5);
  EXPECT_EQ(Files(), QStringList({"new.qzd2", "old.qzd2"}));
}

TEST_F(JetDatabaseTest, CreateTableOnceWithCounterKeyColumnsAndIndexes)
{
  QString error;
  CreateJetDatabase(Path("db.qzd2"), error);
  // Two statements in one string, split by a line break; the count of two indexes further down
  // shows that both ran.
  const QString indexes = "CREATE INDEX Bands_Band ON Bands(Band)\r\nCREATE INDEX Bands_Mode ON Bands(Mode)";
  CreateTableInDatabase(Path("db.qzd2"), "Bands", "Id", indexes,
                        "Band VARCHAR(10), LowFreq FLOAT, Visible YESNO, Mode MEMO");
  EXPECT_EQ(TestMessages().Count(), 0u) << Messages().toStdString();

  auto db = CreateADOConnection(Path("db.qzd2"));
  ASSERT_TRUE(db);
  // The key column is passed apart from the column list and becomes the first column.
  EXPECT_EQ(db->ColumnNames("Bands"), QStringList({"Id", "Band", "LowFreq", "Visible", "Mode"}));
  // The first row gets Id 1 and is deleted. Without AUTOINCREMENT SQLite would give 1 again to the
  // next row of the empty table; with it the second row gets 2.
  db->Execute("INSERT INTO Bands (Band) VALUES ('20m'); DELETE FROM Bands; INSERT INTO Bands (Band) VALUES ('40m')");
  EXPECT_EQ(db->QueryValue("SELECT Id FROM Bands").toInt(), 2);  // keys are never reused
  // The insert named only Band, so this 0 is the column default at work.
  EXPECT_EQ(db->QueryValue("SELECT Visible FROM Bands").toInt(), 0);
  EXPECT_EQ(db->QueryValue("SELECT count(*) FROM Bands WHERE Band = '40M'").toInt(), 1);  // no case
  // An INTEGER PRIMARY KEY is the row id itself and adds no index, so the two counted here are the
  // two requested.
  EXPECT_EQ(db->QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'index'").toInt(), 2);

  // An existing table (any letter case): nothing runs, not even the indexes.
  CreateTableInDatabase(Path("db.qzd2"), "bands", "Id", "CREATE INDEX Bands_Low ON Bands(LowFreq)", "X TEXT");
  EXPECT_EQ(db->QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'index'").toInt(), 2);

  CreateTableInDatabase(Path("db.qzd2"), "Bad]Name", "Id", "", "X TEXT");
  // The text is read from the last box and the caption from the first. Both are the same box only
  // because the calls above showed none.
  EXPECT_EQ(LastText(), "Error CREATE TABLE: Bad]Name\r\nInvalid table name: Bad]Name");  // with its cause
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error!");
}

TEST_F(JetDatabaseTest, TableQueriesDropAndRemoveMissing)
{
  MakeSampleDatabase(Path("db.qzd2"), 1, "Bands");
  auto db = CreateADOConnection(Path("db.qzd2"));
  ASSERT_TRUE(db);
  EXPECT_TRUE(TableExists(*db, "bands"));
  EXPECT_TRUE(TableExistsInDatabase(Path("db.qzd2"), "BANDS"));
  EXPECT_FALSE(TableExistsInDatabase(Path("db.qzd2"), "Modes"));

  // Each name is tested by itself: both spellings of the existing table stay, in their order and
  // letter case, and are not merged.
  QStringList names{"Bands", "Gone", "bands", "Other"};
  RemoveMissingTables(Path("db.qzd2"), names);
  EXPECT_EQ(names, QStringList({"Bands", "bands"}));

  EXPECT_FALSE(DropTableInDatabase(Path("db.qzd2"), "Modes"));
  // Pasted unescaped, the quote would end the table name and run the second DROP. The successful
  // drop on the next line proves that Bands was still there.
  EXPECT_FALSE(DropTableInDatabase(Path("db.qzd2"), "x\"; DROP TABLE Bands; --"));
  EXPECT_TRUE(DropTableInDatabase(Path("db.qzd2"), "Bands"));
  EXPECT_FALSE(TableExistsInDatabase(Path("db.qzd2"), "Bands"));

  // Drops whatever the calls above reported, so that the text found below belongs to the missing
  // file.
  TestMessages().Clear();
  EXPECT_FALSE(TableExistsInDatabase(Path("missing.qzd2"), "Bands"));
  EXPECT_THAT(Messages().toStdString(), HasSubstr("File not found"));
}

TEST_F(JetDatabaseTest, CopyTableCopiesColumnsIndexesAndOnRequestRows)
{
  MakeSampleDatabase(Path("src.qzd2"), 25, "Log 1");
  {
    auto src = CreateADOConnection(Path("src.qzd2"));
    // The second index is called Note but covers Freq. Index names are unique within an SQLite
    // database, so a copy inside the same file cannot keep them; they are rebuilt from the new
    // table and the column, and this one becomes Empty_Freq.
    src->Execute(
        "CREATE INDEX \"Log 1_Call\" ON \"Log 1\"(Call); CREATE UNIQUE INDEX \"Log 1_Note\" ON \"Log 1\"(Freq)");
  }
  QString error;
  CreateJetDatabase(Path("dst.qzd2"), error);

  // The flag chooses between structure alone and structure with rows. Source and target may be the
  // same file, as for Same. The last call asks for rows in a table that already exists, so the
  // count of 0 below shows that it was left alone.
  CopyTableToDatabase(Path("src.qzd2"), "Log 1", Path("dst.qzd2"), false, "Empty");
  CopyTableToDatabase(Path("src.qzd2"), "Log 1", Path("dst.qzd2"), true, "Full");
  CopyTableToDatabase(Path("src.qzd2"), "Log 1", Path("src.qzd2"), true, "Same");
  CopyTableToDatabase(Path("src.qzd2"), "Log 1", Path("dst.qzd2"), true, "Empty");  // exists: nothing

  EXPECT_EQ(CountRows(Path("dst.qzd2"), "Empty"), 0);
  EXPECT_EQ(CountRows(Path("dst.qzd2"), "Full"), 25);
  EXPECT_EQ(CountRows(Path("src.qzd2"), "Same"), 25);

  auto dst = CreateADOConnection(Path("dst.qzd2"));
  // This first row gets a generated key, is found by its call in capitals, and occupies Freq 1 so
  // that the next insert breaks the copied unique index.
  dst->Execute("INSERT INTO Empty (Call, Freq) VALUES ('dl1abc', 1)");
  EXPECT_EQ(dst->QueryValue("SELECT KeyField FROM Empty WHERE Call = 'DL1ABC'").toInt(), 1);  // key, no case
  EXPECT_THROW(dst->Execute("INSERT INTO Empty (Call, Freq) VALUES ('X', 1)"), TSqlError);    // unique index
  // Indexes that SQLite makes itself for constraints have no statement text, so the NULL test
  // leaves them out. The inner sort gives group_concat a fixed order to compare.
  const QString indexSql =
      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
      "'%1' AND sql IS NOT NULL ORDER BY name)";
  EXPECT_EQ(dst->QueryValue(indexSql.arg("Empty")).toString(), "Empty_Call,Empty_Freq");
  // The lists differ by one entry: the copy made with rows also has an index on KeyField, the
  // structure-only copy does not.
  EXPECT_EQ(dst->QueryValue(indexSql.arg("Full")).toString(), "Full_Call,Full_Freq,Full_KeyField");
  EXPECT_EQ(dst->TableNames(), QStringList({"Empty", "Full"}));  // the source stayed detached
  // A bad target name is thrown to the caller here, whereas CreateTableInDatabase reports it in a
  // box.
  EXPECT_THROW(CopyTableToDatabase(Path("src.qzd2"), "Log 1", Path("dst.qzd2"), true, "a]b"), TSqlError);
}

TEST_F(JetDatabaseTest, CompactionShrinksTheFileKeepsRowsAndReopens)
{
  MakeSampleDatabase(Path("log.qzd2"), 20000);
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, Path("log.qzd2")));
  // Of 20000 rows 100 remain. By default SQLite keeps the freed pages in the file, so the size
  // taken next is still that of the full log, and only compaction can bring it below a quarter.
  connection.Execute("DELETE FROM Log WHERE KeyField > 100");
  const qint64 before = QFileInfo(Path("log.qzd2")).size();
  // Sits under the name the compaction uses for its temporary file. It must neither stop the run
  // nor be left in the folder.
  WriteBytes(Path("log.temp.mdb"), "stale");

  EXPECT_TRUE(CompactJetDatabase(Path("log.qzd2"), &connection, true));
  EXPECT_LT(QFileInfo(Path("log.qzd2")).size(), before / 4);
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_EQ(connection.QueryValue("SELECT count(*) FROM Log").toInt(), 100);
  EXPECT_EQ(Files(), QStringList{"log.qzd2"});
  EXPECT_EQ(TestMessages().Count(), 0u) << Messages().toStdString();
}

TEST_F(JetDatabaseTest, CompactionFailuresLeaveTheOriginal)
{
  MakeSampleDatabase(Path("log.qzd2"), 3000);
  const QByteArray original = FileBytes(Path("log.qzd2"));

  // A temporary file that cannot be removed: reported, and nothing changes.
  QDir(FDir.path()).mkpath("log.temp.mdb/inner");
  // A folder with content cannot be deleted as a file, which blocks the temporary name. The null
  // pointer means that there is no connection to close or reopen.
  EXPECT_FALSE(CompactJetDatabase(Path("log.qzd2"), nullptr, false));
  EXPECT_THAT(Messages().toStdString(),
              HasSubstr("Can not delete file old tmp-file\r\n" + Path("log.temp.mdb").toStdString()));
  EXPECT_THAT(Messages().toStdString(), HasSubstr("Can not compact database"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error compact Database!");
  EXPECT_EQ(FileBytes(Path("log.qzd2")), original);
  // Left in place, it would make the next case fail for this reason and not because of the writer.
  QDir(Path("log.temp.mdb")).removeRecursively();

  // Another program writing: left alone without a message, connection closed.
  TestMessages().Clear();
  TSqlConnection writer;
  ASSERT_TRUE(writer.Open(Path("log.qzd2"), somExisting));
  // The uncommitted DELETE holds SQLite's write lock. Locks also work between connections of one
  // process, so no peer is needed here.
  TSqlTransaction pending(writer);
  writer.Execute("DELETE FROM Log");
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, Path("log.qzd2")));
  EXPECT_FALSE(CompactJetDatabase(Path("log.qzd2"), &connection, true));
  // Reopening was requested, yet the connection stays closed after this failure, so a caller has
  // to look at the result before using it again.
  EXPECT_FALSE(connection.IsOpen());
  EXPECT_EQ(TestMessages().Count(), 0u) << Messages().toStdString();
  // Releases the lock and brings the rows back; a compaction that had taken in the pending delete
  // would not show 3000.
  pending.Rollback();
  EXPECT_EQ(CountRows(Path("log.qzd2")), 3000);
  EXPECT_EQ(Files(), QStringList{"log.qzd2"});
}

// --- Killed in the middle ------------------------------------------------------

const QString LogDbPeer = QStringLiteral(ZELQO_LOGDB_PEER);

TEST_F(JetDatabaseTest, CompactionKilledAtAnyMomentLeavesTheOriginalWhole)
{
  MakeSampleDatabase(Path("log.qzd2"), 60000);
  {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));
    // Removing each third key leaves 40000 of 60000 rows and free pages throughout the file, so
    // the compaction has real work to be interrupted in.
    db.Execute("DELETE FROM Log WHERE KeyField % 3 = 0");
  }
  const qint64 rows = CountRows(Path("log.qzd2"));
  // The delays spread the kill over the run. Which step is hit depends on the machine, so the
  // checks hold for every outcome, including a peer that had already finished.
  for (int delayMs : {0, 15, 40, 80, 120, 180, 250, 400}) {
    TPeerProcess peer(LogDbPeer, {"compact", Path("log.qzd2")});
    // Counting the delay from this line keeps the start-up time of the process out of it.
    ASSERT_FALSE(peer.WaitForLine("START").isEmpty());
    QThread::msleep(delayMs);
    peer.Kill();
    QString error;
    EXPECT_TRUE(CheckDatabaseFile(Path("log.qzd2"), &error)) << delayMs << " ms: " << error.toStdString();
    // A file can be sound and still lack rows, so the count is compared as well as the structure.
    EXPECT_EQ(CountRows(Path("log.qzd2")), rows) << delayMs << " ms";
  }
  // Left-overs of a killed run do not stop the next one.
  TPeerProcess peer(LogDbPeer, {"compact", Path("log.qzd2")});
  EXPECT_FALSE(peer.WaitForLine("DONE").isEmpty());
  EXPECT_EQ(CountRows(Path("log.qzd2")), rows);
}

// Two copies of the program on one log: one saves QSOs one by one, the other
// compacts the log over and over. Every save that was confirmed is in the
// file, under the key it was saved with.
TEST_F(JetDatabaseTest, CompactionBesideACopyThatSavesLosesNoQSOAndReusesNoKey)
{
  MakeSampleDatabase(Path("log.qzd2"), 3000);
  {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));
    // Leaves 1500 rows with gaps between their keys, so there is space to win back and a
    // renumbering would move rows to other keys.
    db.Execute("DELETE FROM Log WHERE KeyField % 2 = 0");
  }
  TPeerProcess saver(LogDbPeer, {"save-loop", Path("log.qzd2"), "500"});
  TPeerProcess compactor(LogDbPeer, {"compact-loop", Path("log.qzd2"), "60"});
  const QString compacted = compactor.WaitForLine("DONE", 180000);
  ASSERT_FALSE(saver.WaitForLine("DONE", 180000).isNull());
  ASSERT_FALSE(compacted.isNull());
  // The number follows the first space: "DONE 7" gives 7. Zero would mean that the saver ran
  // without any compaction beside it.
  EXPECT_GT(compacted.section(' ', 1).toInt(), 0);  // the run did compact

  std::map<qint64, QString> saved;  // key, call
  for (const QString& line : saver.Lines) {
    if (line.startsWith("SAVED ")) {
      // Word 1 is the number of the save and word 2 the key it got: "SAVED 12 3012" becomes
      // saved[3012] = "SAVE12".
      saved[line.section(' ', 2, 2).toLongLong()] = "SAVE" + line.section(' ', 1, 1);
    }
  }
  // With hardly any confirmed save, the comparison below would pass without proving anything.
  EXPECT_GT(saved.size(), 400u);
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));
  TSqlStatement rows = db.Prepare("SELECT KeyField, Call FROM Log WHERE Call LIKE 'SAVE%'");
  std::map<qint64, QString> found;
  while (rows.Step()) {
    found[rows.ColumnInt64(0)] = rows.ColumnText(1);
  }
  QStringList lost;
  for (const auto& [key, call] : saved) {
    // The count is tested first because found[key] inserts an empty entry for a missing key, which
    // would spoil the size comparison at the end.
    if (found.count(key) == 0 || found[key] != call) {
      lost << QStringLiteral("%1 %2").arg(key).arg(call);
    }
  }
  EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << saved.size() << ": " << lost.join(", ").toStdString();
  // Covers the other direction: a row in the file that was never confirmed, or that sits under a
  // second key.
  EXPECT_EQ(found.size(), saved.size());
}

TEST_F(JetDatabaseTest, BackupCopyKilledAtAnyMomentKeepsAWholeCopy)
{
  MakeSampleDatabase(Path("log.qzd2"), 40000);
  for (int delayMs : {0, 3, 7, 12, 19, 33, 51}) {
    TPeerProcess peer(LogDbPeer, {"backup-loop", Path("log.qzd2")});
    // From this line on a complete copy exists, and it must exist at every later moment, whichever
    // following copy the kill interrupts.
    ASSERT_FALSE(peer.WaitForLine("BKP 1").isEmpty());
    QThread::msleep(delayMs);
    peer.Kill();
    QString error;
    EXPECT_TRUE(CheckDatabaseFile(Path("log.qzd2_bkp"), &error)) << delayMs << " ms: " << error.toStdString();
    EXPECT_EQ(CountRows(Path("log.qzd2_bkp")), 40000) << delayMs << " ms";
    EXPECT_EQ(CountRows(Path("log.qzd2")), 40000) << delayMs << " ms";
  }
  // The next copy clears what the killed ones left.
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));
  ASSERT_TRUE(BackupDatabaseToFile(db, Path("log.qzd2_bkp")));
  EXPECT_EQ(Files(), QStringList({"log.qzd2", "log.qzd2_bkp"}));
}

TEST_F(JetDatabaseTest, BlobsFromAndToFiles)
{
  // Three blocks of 1 MiB and 17 bytes, 3145745 in all, so a block-wise read or write that loses
  // the last partial block is noticed.
  WriteBytes(Path("card.jpg"), QByteArray(3 * 0x100000 + 17, '\x7F'));
  QByteArray blob;
  ASSERT_TRUE(LoadFileToBlob(blob, Path("card.jpg")));
  EXPECT_EQ(blob.size(), 3 * 0x100000 + 17);
  ASSERT_TRUE(SaveFileFromBlob(blob, Path("out.jpg")));
  EXPECT_EQ(FileBytes(Path("out.jpg")), blob);

  // An empty blob counts as no file stored: it is reported, and no empty file is made.
  EXPECT_FALSE(SaveFileFromBlob(QByteArray(), Path("none.jpg")));
  EXPECT_EQ(LastText(), "File for this field not found!");
  EXPECT_FALSE(QFileInfo::exists(Path("none.jpg")));
  EXPECT_FALSE(LoadFileToBlob(blob, Path("missing.jpg")));
  EXPECT_THAT(Messages().toStdString(), HasSubstr("Error LoadFileToBlob"));
}

TEST(CutTextTest, TextIsCutToTheFieldSize)
{
  EXPECT_EQ(CutTextToFieldSize(50, QString(60, 'A')), QString(50, 'A'));
  EXPECT_EQ(CutTextToFieldSize(50, "DL1ABC"), "DL1ABC");
  // The limit counts characters, not bytes: these letters take two bytes each in UTF-8, and three
  // of them still fit.
  EXPECT_EQ(CutTextToFieldSize(3, "Ёлка"), "Ёлк");
  // In UTF-16 this is four units: a, b and the two halves of the smiley. A plain cut at 3 would
  // keep half of it, so the result is one shorter than allowed.
  const QString smiley = QString::fromUtf8("ab\xF0\x9F\x98\x80");  // a pair at 2..3
  EXPECT_EQ(CutTextToFieldSize(3, smiley), "ab");
}

}  // namespace
