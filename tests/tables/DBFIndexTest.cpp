// Key indexes, searches and the memo store of the DBF component.

#include "tables/DBFMemo.h"
#include "tables/vxDBF.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/DBFTestTools.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

struct TRow {
  QString Call;
  QString Name;
  QString Count;
};

class DBFIndex : public testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.filePath(Name); }

  // CALL (C 10, index CALLIDX), NAME (C 12), COUNT (N 5) and NOTE (M).
  void CreateTable(const std::vector<TRow>& Rows, TFieldReq CallIndex = dbfDuplicates)
  {
    FDbf.MakeField(0, "CALL", 'C', 10, 0, "callidx", CallIndex, dbfAscending);
    FDbf.MakeField(1, "NAME", 'C', 12, 0, "", dbfDuplicates, dbfAscending);
    FDbf.MakeField(2, "COUNT", 'N', 5, 0, "", dbfDuplicates, dbfAscending);
    FDbf.MakeField(3, "NOTE", 'M', 0, 0, "", dbfDuplicates, dbfAscending);
    FDbf.CreateDB(Path("calls.dbf"));
    FDbf.SetFileName(Path("calls.dbf"));
    ASSERT_TRUE(FDbf.Open());
    for (const TRow& row : Rows) {
      FDbf.Append();
      FDbf.Cancel();
      FDbf.InternalSave("CALL", row.Call);
      FDbf.InternalSave("NAME", row.Name);
      FDbf.InternalSave("COUNT", row.Count);
      FDbf.Post();
    }
  }

  // The index file's entries as "record:key".
  QStringList IndexEntries(const QString& Name, int Width) const
  {
    const QByteArray bytes = FileBytes(Path(Name));
    QStringList entries;
    for (qsizetype pos = 0; pos + Width + 4 <= bytes.size(); pos += Width + 4) {
      entries << QString::number(qFromLittleEndian<qint32>(bytes.constData() + pos)) + ":" +
                     QString::fromLatin1(bytes.mid(pos + 4, Width)).trimmed();
    }
    return entries;
  }

  QTemporaryDir FDir;
  TvxDBF FDbf;
};

const std::vector<TRow> Rows = {
    {"w1aw", "Hiram", "100"},
    {"K1ABC", "John", "99"},
    {"DL1XYZ", "Smith", "250"},
    {"K1ABC", "", "7"},
};

}  // namespace

TEST_F(DBFIndex, MadeIndexIsSortedWithoutCaseAndSearched)
{
  CreateTable(Rows);
  int lastProgress = -1;
  FDbf.OnProgress = [&](TvxDBF*, const QString&, int Progress) { lastProgress = Progress; };
  FDbf.MakeIndex(Path("CALLIDX.IDX"), "CALL", dbfDuplicates, dbfAscending);
  EXPECT_EQ(lastProgress, 100);
  EXPECT_EQ(FileBytes(Path("CALLIDX.IDX")).size(), 4 * 14);
  EXPECT_EQ(IndexEntries("CALLIDX.IDX", 10), QStringList({"2:DL1XYZ", "1:K1ABC", "3:K1ABC", "0:w1aw"}));

  EXPECT_EQ(FDbf.Find("CALL", "W1AW"), 0);
  EXPECT_EQ(FDbf.CurrRec(), 0);
  EXPECT_EQ(FDbf.Find("call", "k1abc"), 1);
  EXPECT_EQ(FDbf.Find("CALL", "N0CALL"), -1);

  // With OnFound every match is visited and the search ends with -1.
  QList<qint32> found;
  FDbf.OnFound = [&](TvxDBF* Sender) { found << Sender->CurrRec(); };
  EXPECT_EQ(FDbf.Find("CALL", "K1ABC"), -1);
  EXPECT_EQ(found, QList<qint32>({1, 3}));

  FDbf.MakeIndex(Path("CALLIDX.IDX"), "CALL", dbfUnique, dbfDescending);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Duplicate in Unique"));
  EXPECT_EQ(IndexEntries("CALLIDX.IDX", 10), QStringList({"0:w1aw", "1:K1ABC", "2:DL1XYZ"}));
}

TEST_F(DBFIndex, IndexOfWrongSizeIsRejected)
{
  CreateTable(Rows);
  FDbf.MakeIndex(Path("CALLIDX.IDX"), "CALL", dbfDuplicates, dbfAscending);
  WriteFileBytes(Path("CALLIDX.IDX"), FileBytes(Path("CALLIDX.IDX")) + "x");
  EXPECT_EQ(FDbf.Find("CALL", "W1AW"), -1);
  EXPECT_THAT(TestMessages().AllText().toStdString(),
              HasSubstr("Error of reading IDX \"" + Path("CALLIDX.IDX").toStdString() + "\""));
}

TEST_F(DBFIndex, SearchWithoutIndexRunsFromTheGivenRecordToTheLast)
{
  CreateTable(Rows);
  EXPECT_EQ(FDbf.Search("NAME", "smith", 0), 2);
  EXPECT_EQ(FDbf.Search("NAME", "smith", 3), -1);
  EXPECT_EQ(FDbf.Search("COUNT", "7", 3), 3);
  EXPECT_EQ(FDbf.CurrRec(), 3);
  EXPECT_EQ(FDbf.Search("NOSUCH", "7", 0), -1);
}

TEST_F(DBFIndex, WritesKeepTheIndexAndAUniqueIndexRefusesDuplicates)
{
  CreateTable({{"W1AW", "Hiram", "1"}, {"K1ABC", "John", "2"}}, dbfUnique);
  FDbf.SetStoreByIndex(true);
  FDbf.MakeIndex(Path("CALLIDX.IDX"), "CALL", dbfUnique, dbfAscending);
  FDbf.Append();
  FDbf.Cancel();
  FDbf.InternalSave("CALL", "DL1XYZ");
  FDbf.Post();
  EXPECT_EQ(IndexEntries("CALLIDX.IDX", 10), QStringList({"2:DL1XYZ", "1:K1ABC", "0:W1AW"}));

  const QByteArray table = FileBytes(Path("calls.dbf"));
  QStringList warnings;
  FDbf.OnWarn = [&](TvxDBF*, const QString& Message) { warnings << Message; };
  FDbf.Seek(2);
  FDbf.InternalSave("CALL", "w1aw");
  EXPECT_EQ(FDbf.Write(2), dbfError);
  EXPECT_EQ(warnings, QStringList({"Duplicate in Unique"}));
  EXPECT_EQ(FileBytes(Path("calls.dbf")), table);

  EXPECT_EQ(FDbf.Delete(1), dbfOK);
  EXPECT_EQ(IndexEntries("CALLIDX.IDX", 10), QStringList({"2:DL1XYZ", "0:W1AW"}));
  ASSERT_TRUE(FDbf.PackDBF());
  EXPECT_EQ(IndexEntries("CALLIDX.IDX", 10), QStringList({"1:DL1XYZ", "0:W1AW"}));
}

TEST_F(DBFIndex, LocateByOperatorsAndOptions)
{
  CreateTable({{"AB", "SMITH", "99"}, {"ab", "JONES", "100"}, {"CD", "SMITH", "250"}, {"EF", "", "5"}});
  EXPECT_TRUE(FDbf.Locate("COUNT", ">=100", 0));
  EXPECT_EQ(FDbf.CurrRec(), 1);
  EXPECT_TRUE(FDbf.Locate("COUNT", ">=100", loNextLocate));
  EXPECT_EQ(FDbf.CurrRec(), 2);
  EXPECT_FALSE(FDbf.Locate("COUNT", ">=100", loNextLocate));

  EXPECT_TRUE(FDbf.Locate("CALL", "<>AB", 0));
  EXPECT_EQ(FDbf.CurrRec(), 2);
  EXPECT_TRUE(FDbf.Locate("CALL;NAME", "ab;SMITH", 0));
  EXPECT_EQ(FDbf.CurrRec(), 0);
  EXPECT_TRUE(FDbf.Locate("CALL;COUNT", "ab;100", loCaseSensitive));
  EXPECT_EQ(FDbf.CurrRec(), 1);
  EXPECT_TRUE(FDbf.Locate("NAME", "SMITHSON", loPartialKey));
  EXPECT_EQ(FDbf.CurrRec(), 0);
  // A null field passes every condition.
  EXPECT_TRUE(FDbf.Locate("NAME;CALL", "\"NO ONE\";ef", 0));
  EXPECT_EQ(FDbf.CurrRec(), 3);
  EXPECT_THROW(FDbf.Locate("NOSUCH", "1", 0), EDBFError);
}

TEST_F(DBFIndex, MemoRoundTrip)
{
  CreateTable({{"W1AW", "Hiram", "1"}});
  const QString source = Path("note.txt");
  WriteFileBytes(source, "QSL via bureau\n");
  const QDateTime stamp(QDate(2023, 5, 6), QTime(7, 8, 9));
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(stamp, QFileDevice::FileModificationTime);
  }
  EXPECT_EQ(FDbf.GetLastNoOfMemo(), 0);
  TDBField& note = *FDbf.FieldByName("NOTE");
  ASSERT_TRUE(note.SetAsMemo(source));
  FDbf.Post();
  EXPECT_EQ(FDbf.Load("NOTE"), "0");
  EXPECT_EQ(FileBytes(FDbf.MemoFileName()).mid(4, 3), QByteArray("txt"));

  QTemporaryDir out;
  const QString written = note.MemoToFile(out.path());
  EXPECT_EQ(written, out.filePath("0.txt"));
  EXPECT_EQ(FileBytes(written), "QSL via bureau\n");
  EXPECT_EQ(QFileInfo(written).lastModified(), stamp);

  const qint64 storeSize = QFileInfo(FDbf.MemoFileName()).size();
  EXPECT_TRUE(FDbf.EraseMemo(0));
  EXPECT_EQ(QFileInfo(FDbf.MemoFileName()).size(), storeSize);
  EXPECT_EQ(FDbf.GetLastNoOfMemo(), 1);
  EXPECT_FALSE(FDbf.EraseMemo(5));
  QString missing = out.filePath("x");
  EXPECT_FALSE(FDbf.LoadMemo(5, missing));
}

TEST_F(DBFIndex, MemoStoreFromAnotherSourceStaysInTheCallersFolder)
{
  CreateTable({{"W1AW", "Hiram", "1"}});
  // A block whose extension would climb out of the folder, then a block whose
  // length runs past the end of the store.
  QByteArray block(TDBFMemoStore::BlockHeaderSize, '\0');
  block.replace(4, 3, "../");
  block[7] = 1;
  block[8] = 2;
  QByteArray broken(TDBFMemoStore::BlockHeaderSize, '\0');
  broken[0] = 1;
  broken[8] = char(0x7F);
  WriteFileBytes(FDbf.MemoFileName(), block + "hi" + broken + "x");

  QTemporaryDir out;
  QString name = out.filePath("0");
  ASSERT_TRUE(FDbf.LoadMemo(0, name));
  EXPECT_EQ(name, out.filePath("0"));
  EXPECT_EQ(FileBytes(name), "hi");
  QString second = out.filePath("1");
  EXPECT_FALSE(FDbf.LoadMemo(1, second));
  EXPECT_EQ(FDbf.GetLastNoOfMemo(), 1);
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"0"}));
}
