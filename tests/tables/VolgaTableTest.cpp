#include "tables/VolgaSession.h"
#include "tables/VolgaTable.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"
#include "tests/tables/VolgaTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& Name, const QByteArray& Bytes)
{
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Bytes);
}

class VolgaTable : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Dir.isValid());
    Database.SetDatabasePath(Dir.path());
  }
  // A table file "Name" of the database with the given calls.
  void MakeFile(const QString& Name, const QStringList& Calls)
  {
    auto Table = MakeLogTable();
    for (int I = 0; I < Calls.size(); ++I) {
      AddRow(*Table, Calls[I], I + 1);
    }
    ASSERT_TRUE(Table->SaveToFile(Dir.filePath(Name)));
  }
  TCLocaleGuard Locale;
  QTemporaryDir Dir;
  TVolgaDatabase Database;
};

TEST_F(VolgaTable, FilesOfADatabase)
{
  TVolgaTable Table;
  Table.SetDatabase(&Database);
  EXPECT_EQ(ErrorOf([&] { Table.Open(); }), "Error creating table (no field descriptions)");
  EXPECT_FALSE(Table.Active());
  Table.SetTableName("/elsewhere/Spots.qz");
  EXPECT_EQ(Table.FullTableName(), "/elsewhere/Spots.qz");
  Table.SetDatabase(nullptr);
  Table.SetDatabase(&Database);
  EXPECT_EQ(Table.TableName(), "Spots.qz") << "a database with a path keeps the file name only";
  EXPECT_EQ(Table.FullTableName(), Dir.filePath("Spots.qz"));
  EXPECT_EQ(ErrorOf([&] { Table.Open(); }), "Error opening file " + Dir.filePath("Spots.qz"));
  EXPECT_EQ(ErrorOf([&] { Table.CreateTable(); }), "Error creating table (no field descriptions)");
  Table.SetFieldDefs({{"Call", vftSmallStr, 10}, {"Freq", vftDouble, 0}});
  Table.CreateTable();
  Table.Open();
  EXPECT_EQ(Table.RecordCount(), 0);
  EXPECT_EQ(Table.FieldCount(), 2);
  EXPECT_EQ(Database.DataSetCount(), 1);
  Table.Close();
  EXPECT_EQ(Database.DataSetCount(), 0);

  QStringList Names;
  VolgaSession().GetTableNames(Dir.path(), "*.qz", false, Names);
  EXPECT_EQ(Names, QStringList{"Spots"});

  // Renaming never replaces another file.
  WriteFile(Dir.filePath("Other.qz"), "keep me");
  EXPECT_EQ(ErrorOf([&] { Table.RenameTable("Other.qz"); }),
            QString("Cannot rename table %1: file %2 already exists")
                .arg(Dir.filePath("Spots.qz"), Dir.filePath("Other.qz")));
  QFile Other(Dir.filePath("Other.qz"));
  ASSERT_TRUE(Other.open(QIODevice::ReadOnly));
  EXPECT_EQ(Other.readAll(), "keep me");
  Table.RenameTable("Moved.qz");
  EXPECT_TRUE(QFile::exists(Dir.filePath("Moved.qz")));
  EXPECT_FALSE(QFile::exists(Dir.filePath("Spots.qz")));
  Table.DeleteTable();
  EXPECT_FALSE(QFile::exists(Dir.filePath("Moved.qz")));
  EXPECT_EQ(ErrorOf([&] { Table.DeleteTable(); }), "Error opening file " + Dir.filePath("Moved.qz"));
}

TEST_F(VolgaTable, PendingChangesGoThroughTheDatabase)
{
  MakeFile("A.qz", {"DL1ABC"});
  MakeFile("B.qz", {"W1AW"});
  TVolgaTable A;
  TVolgaTable B;
  A.SetName("A");
  B.SetName("B");
  for (TVolgaTable* T : {&A, &B}) {
    T->SetDatabase(&Database);
    T->SetTableName(T == &A ? "A.qz" : "B.qz");
    T->Open();
  }
  A.SetTableNotes("notes of A");
  AddRow(A, "K1ZZ", 5);
  AddRow(B, "EA2X", 6);
  EXPECT_EQ(Database.UpdatedCount(), 2);
  // B's file cannot be replaced: a folder stands in its way.
  ASSERT_TRUE(QFile::remove(Dir.filePath("B.qz")));
  ASSERT_TRUE(QDir(Dir.path()).mkdir("B.qz"));
  EXPECT_EQ(ErrorOf([&] { Database.ApplyUpdates(); }), "Error saving table B");
  EXPECT_TRUE(A.NeedToSave()) << "nothing is committed when one save fails";
  EXPECT_TRUE(B.NeedToSave());
  TVolgaTable Check;
  Check.LoadFromFile(Dir.filePath("A.qz"));
  EXPECT_EQ(ViewCalls(Check), "DL1ABC,K1ZZ") << "A itself was saved";
  EXPECT_EQ(Check.TableNotes(), "notes of A");
  Check.Close();
  ASSERT_TRUE(QDir(Dir.path()).rmdir("B.qz"));
  Database.ApplyUpdates();
  EXPECT_EQ(Database.UpdatedCount(), 0);
  EXPECT_FALSE(A.NeedToSave());
  TestMessages().Clear();

  AddRow(B, "ZL1X", 7);
  TVolgaTable Stranger;
  Stranger.SetName("Stranger");
  EXPECT_EQ(ErrorOf([&] { Database.ApplyUpdates({&Stranger}); }), "Dataset Stranger is not belong to this database");
  Database.CancelUpdates();
  EXPECT_EQ(ViewCalls(B), "W1AW,EA2X");
}

TEST_F(VolgaTable, BatchMoveAndGroupBy)
{
  auto Source = MakeLogTable();
  const std::vector<std::pair<QString, int>> Rows = {{"A", 1}, {"B", 4}, {"A", 2}, {"A", 6}, {"C", 3}};
  for (const auto& [Call, N] : Rows) {
    AddRow(*Source, Call, N);
  }
  TVolgaTable Copy;
  EXPECT_EQ(Copy.BatchMove(Source.get(), vbmCopy), 5);
  EXPECT_EQ(ViewCalls(Copy, "N"), "1,4,2,6,3");
  EXPECT_EQ(ErrorOf([&] { Copy.BatchMove(&Copy, vbmAppend); }),
            "Source for copying is not assigned or same as destination");

  // Append-update: the unique key decides between update and append.
  TVolgaTable Target;
  Target.SetFieldDefs({{"Call", vftSmallStr, 10}, {"N", vftInteger, 0}});
  Target.SetUniqueFieldNames("Call");
  Target.Open();
  AddRow(Target, "B", 0);
  TVolgaTable Update;
  Update.SetFieldDefs({{"Call", vftSmallStr, 10}, {"N", vftInteger, 0}});
  Update.Open();
  AddRow(Update, "B", 40);
  AddRow(Update, "Z", 9);
  EXPECT_EQ(Target.BatchMove(&Update, vbmAppendUpdate), 2);
  EXPECT_EQ(ViewCalls(Target) + "|" + ViewCalls(Target, "N"), "B,Z|40,9");

  struct TCase {
    TVolgaGroupKind Kind;
    const char* Values;
  };
  for (const TCase& Case : {TCase{vgkCount, "3,1,1"}, TCase{vgkMax, "3,4,6"}, TCase{vgkMin, "1,4,3"},
                            TCase{vgkSum, "9,4,3"}, TCase{vgkAvg, "3,4,3"}}) {
    TVolgaTable Groups;
    Source->SetIndexFieldNames("Id");
    Source->SetRecNo(2);
    ASSERT_TRUE(Groups.GroupBy(Source.get(), "Call", Case.Kind, "N"));
    EXPECT_EQ(ViewCalls(Groups, "N"), Case.Values) << Case.Kind;
    EXPECT_EQ(ViewCalls(Groups), Case.Kind == vgkMax ? "C,B,A" : "A,B,C") << Case.Kind;
    EXPECT_EQ(Source->IndexFieldNames(), "Id") << "the source is put back";
    EXPECT_EQ(Source->RecNo(), 2);
    EXPECT_EQ(Source->SortOptions(), TVolgaSortOptions());
  }
}

TEST_F(VolgaTable, ImportFromTxtKeepsQuotedDelimitersAndUpdatesByKey)
{
  const QString Name = Dir.filePath("in.txt");
  WriteFile(Name, "Call;Name;N;Nope\r\nDL1ABC;\"Smith; John\";5;x\r\n\r\nK1ZZ;\"say \"\"hi\"\"\r\nthere\";7\r\n");
  auto Table = MakeLogTable();
  Table->ImportFromTxt(Name, ';');
  ASSERT_EQ(Table->RecordCount(), 3);
  Table->First();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Smith; John");
  EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 5);
  Table->Next();
  EXPECT_TRUE(Table->FieldByName("Call")->IsNull()) << "an empty line gives an empty record";
  Table->Next();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "say \"hi\"\r\nthere");

  Table->SetUniqueFieldNames("call");
  WriteFile(Name, "CALL;N\r\nK1ZZ;70\r\nW1AW;1\r\n");
  Table->ImportFromTxt(Name, ';');
  EXPECT_EQ(ViewCalls(*Table) + "|" + ViewCalls(*Table, "N"), "DL1ABC,,K1ZZ,W1AW|5,0,70,1");
  EXPECT_EQ(ErrorOf([&] { Table->ImportFromTxt(Dir.filePath("none.txt"), ';'); }),
            "Error opening file " + Dir.filePath("none.txt"));
}

TEST_F(VolgaTable, RestructureRenamesFieldsAndKeepsBackup)
{
  {
    auto Table = MakeLogTable();
    AddRow(*Table, "DL1ABC", 5, "Hans");
    AddRow(*Table, "W1AW", 6, "Hiram");
    Table->SetDescription("Name", "Operator name");
    Table->SetDefaultValue("Name", "nobody");
    ASSERT_TRUE(Table->SaveToFile(Dir.filePath("R.qz")));
  }
  const QByteArray Before = [&] {
    QFile File(Dir.filePath("R.qz"));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  }();
  Database.Restructure("R.qz", {"Callsign=Call,SmallStr,12", "Op=Name,String,60", "Count=N,Double", "Band=,Integer"});
  TVolgaTable Table;
  Table.SetDatabase(&Database);
  Table.LoadFromFile("R.qz");
  ASSERT_EQ(Table.FieldCount(), 4);
  EXPECT_EQ(ViewCalls(Table, "Callsign") + "|" + ViewCalls(Table, "Op") + "|" + ViewCalls(Table, "Count"),
            "DL1ABC,W1AW|Hans,Hiram|5,6");
  EXPECT_EQ(Table.GetDescription("Op"), "Operator name");
  EXPECT_EQ(Table.GetDefaultValue("Op"), "nobody");
  EXPECT_EQ(Table.FieldByName("Count")->DataType(), vftDouble);
  QFile Backup(Dir.filePath("R.~d"));
  ASSERT_TRUE(Backup.open(QIODevice::ReadOnly));
  EXPECT_EQ(Backup.readAll(), Before);
  EXPECT_EQ(ErrorOf([&] { Database.Restructure("R.qz", {"=Call"}); }), "Error in field descriptions for restructure");
  EXPECT_EQ(ErrorOf([&] { Database.Restructure("R.qz", {"X=Call,Bogus"}); }),
            "Error in field descriptions for restructure");
  EXPECT_EQ(ErrorOf([&] { Database.Restructure("", {"X=Call"}); }), "No field descriptions or TableName is empty");
}

TEST_F(VolgaTable, ClonesShareTheCursorAndStreamsLoad)
{
  MakeFile("S.qz", {"DL1ABC", "W1AW"});
  TVolgaTable Source;
  Source.SetDatabase(&Database);
  TVolgaTable Clone;
  EXPECT_EQ(ErrorOf([&] { Clone.LoadFromCursor(&Source); }), "Cloned table is not active!");
  Source.LoadFromFile("S.qz");
  Clone.LoadFromCursor(&Source);
  EXPECT_EQ(Source.CloneCount(), 1);
  EXPECT_EQ(ErrorOf([&] { Source.Close(); }), "Cloned tables are not closed before source dataset is closed!");
  Clone.First();
  Clone.Delete();
  EXPECT_EQ(ViewCalls(Source), "W1AW") << "the source's view follows the shared cursor";
  Clone.ApplyUpdates();
  Clone.Close();
  Source.Close();
  Source.Open();
  EXPECT_EQ(ViewCalls(Source), "W1AW") << "the clone saved the source's file";

  QByteArray Bytes = Source.Cursor()->SaveToBytes();
  QBuffer Stream(&Bytes);
  ASSERT_TRUE(Stream.open(QIODevice::ReadOnly));
  EXPECT_TRUE(VolgaSession().CheckStreamHeader(Stream));
  TVolgaTable FromStream;
  FromStream.LoadFromStream(Stream);
  EXPECT_EQ(ViewCalls(FromStream), "W1AW");
  FromStream.Close();
  EXPECT_EQ(ErrorOf([&] { FromStream.Open(); }), "Loading stream is not assigned");
}

TEST_F(VolgaTable, ProtectedTableAsksThroughTheSession)
{
  {
    auto Table = MakeLogTable();
    AddRow(*Table, "DL1ABC", 1);
    Table->Cursor()->SetPassword("Secret");
    ASSERT_TRUE(Table->SaveToFile(Dir.filePath("P.qz")));
  }
  TVolgaSession& Session = VolgaSession();
  Session.ClearPasswords();
  int Asked = 0;
  Session.OnPassword = [&](QString& Passw) {
    Passw = ++Asked == 1 ? "wrong" : "Secret";
    return true;
  };
  Session.OnInvalidPassword = [](const QString&, bool&) {};
  TVolgaTable Table;
  Table.LoadFromFile(Dir.filePath("P.qz"));
  EXPECT_EQ(Asked, 2);
  EXPECT_TRUE(Table.IsPasswordProtected());
  EXPECT_TRUE(Session.Passwords().contains("Secret"));
  Table.Close();
  Table.Open();
  EXPECT_EQ(Asked, 2) << "a known password is not asked again";
  Session.ClearPasswords();
  Session.OnPassword = [](QString&) { return false; };
  Table.Close();
  EXPECT_EQ(ErrorOf([&] { Table.Open(); }), "Error opening table: Invalid password. Table cannot be open");
  Session.OnPassword = nullptr;
  Session.OnInvalidPassword = nullptr;
}

}  // namespace
