// The DBF table reader and writer against files of independent writers and
// readers (python3-dbf, python3-dbfread, shapelib) and damaged headers.

#include "tables/vxDBF.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/DBFTestTools.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

struct TQso {
  QString Call;
  QString Name;
  int Qsos;
  double Power;
  bool Qsl;
  QDate Day;
};

class DBFTable : public testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.filePath(Name); }

  // A table of the QSO fields, created by this component.
  QString CreateQsoTable(const QString& Name, quint8 LanguageDriver = 0)
  {
    TvxDBF dbf;
    dbf.SetLanguageDriver(LanguageDriver);
    EXPECT_TRUE(dbf.MakeField(0, "call", 'C', 10, 0, "", dbfDuplicates, dbfAscending));
    EXPECT_TRUE(dbf.MakeField(1, "NAME", 'C', 20, 0, "", dbfDuplicates, dbfAscending));
    EXPECT_TRUE(dbf.MakeField(2, "QSOS", 'N', 5, 0, "", dbfDuplicates, dbfAscending));
    EXPECT_TRUE(dbf.MakeField(3, "POWER", 'F', 8, 2, "", dbfDuplicates, dbfAscending));
    EXPECT_TRUE(dbf.MakeField(4, "QSL", 'L', 0, 0, "", dbfDuplicates, dbfAscending));
    EXPECT_TRUE(dbf.MakeField(5, "DAY", 'D', 0, 0, "", dbfDuplicates, dbfAscending));
    dbf.CreateDB(Path(Name));
    return Path(Name);
  }

  static void AppendQso(TvxDBF& Dbf, const TQso& Qso)
  {
    Dbf.Append();
    Dbf.Cancel();
    Dbf.FieldByName("CALL")->SetAsString(Qso.Call);
    Dbf.FieldByName("NAME")->SetAsString(Qso.Name);
    Dbf.FieldByName("QSOS")->SetAsInteger(Qso.Qsos);
    Dbf.FieldByName("POWER")->SetAsFloat(Qso.Power);
    Dbf.FieldByName("QSL")->SetAsBoolean(Qso.Qsl);
    Dbf.FieldByName("DAY")->SetAsDate(Qso.Day);
    Dbf.Post();
  }

  QString CreateQsoTableWith(const QString& Name, const std::vector<TQso>& Qsos, quint8 LanguageDriver = 0)
  {
    const QString path = CreateQsoTable(Name, LanguageDriver);
    TvxDBF dbf;
    dbf.SetFileName(path);
    EXPECT_TRUE(dbf.Open());
    for (const TQso& qso : Qsos) {
      AppendQso(dbf, qso);
    }
    return path;
  }

  // The callbook import's walk: every record's trimmed texts of one field.
  static QStringList Walk(TvxDBF& Dbf, const QString& Field)
  {
    QStringList texts;
    Dbf.GotoStart();
    for (int i = 0; i < Dbf.RecordsCount(); ++i) {
      texts << Dbf.Load(Field);
      Dbf.GotoNext();
    }
    return texts;
  }

  QTemporaryDir FDir;
};

const std::vector<TQso> ThreeQsos = {
    {"K1ABC", "John", 7, 100.5, true, QDate(2024, 1, 31)},
    {"DL1XYZ", "Jürgen", 12, 5.25, false, QDate(1999, 12, 31)},
    {"UA3AAA", "Иван", 0, 0, true, QDate()},
};

}  // namespace

TEST_F(DBFTable, WrittenTableReadsBackAndWalksLikeTheCallbookImport)
{
  const QString path = CreateQsoTableWith("qsos.dbf", ThreeQsos);
  TvxDBF dbf;
  dbf.SetFileName(path);
  ASSERT_TRUE(dbf.Open());
  EXPECT_EQ(dbf.RecordsCount(), 3);
  EXPECT_EQ(dbf.FieldsCount(), 6);
  EXPECT_EQ(dbf.GetVersion(), "FoxBASE+/Dbase III plus, no memo");
  EXPECT_EQ(Walk(dbf, "call"), QStringList({"K1ABC", "DL1XYZ", "UA3AAA"}));

  // Eof is true on the last record, not after it.
  dbf.GotoStart();
  EXPECT_TRUE(dbf.Bof());
  int reads = 1;
  while (!dbf.Eof()) {
    dbf.GotoNext();
    ++reads;
  }
  EXPECT_EQ(reads, 3);

  dbf.Seek(1);
  EXPECT_EQ(dbf.FieldByName("NAME")->AsString(), "Jürgen");
  EXPECT_EQ(dbf.FieldByName("QSOS")->AsInteger(), 12);
  EXPECT_DOUBLE_EQ(dbf.FieldByName("POWER")->AsFloat(), 5.25);
  EXPECT_FALSE(dbf.FieldByName("QSL")->AsBoolean());
  EXPECT_EQ(dbf.FieldByName("DAY")->AsDate(), QDate(1999, 12, 31));
  dbf.Seek(2);
  EXPECT_TRUE(dbf.FieldByName("DAY")->IsNull());
  EXPECT_THROW(dbf.Load("NOSUCH"), EDBFError);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(DBFTable, EmptyCreatedTableOpensWithNoRecords)
{
  const QString path = CreateQsoTable("empty.dbf");
  const QByteArray bytes = FileBytes(path);
  EXPECT_EQ(bytes.size(), 32 + 6 * 32 + 2);
  EXPECT_EQ(bytes.right(2), QByteArray("\x0D\x1A"));
  TvxDBF dbf;
  dbf.SetFileName(path);
  ASSERT_TRUE(dbf.Open());
  EXPECT_EQ(dbf.RecordsCount(), 0);
  int loaded = 0;
  dbf.OnLoaded = [&](TvxDBF*) { ++loaded; };
  dbf.GotoStart();
  EXPECT_EQ(loaded, 0);
}

TEST_F(DBFTable, FieldNamesAreCutAtElevenCharactersAndAtADot)
{
  TvxDBF dbf;
  ASSERT_TRUE(dbf.MakeField(0, "averylongfieldname", 'C', 5, 0, "", dbfDuplicates, dbfAscending));
  ASSERT_TRUE(dbf.MakeField(1, " qth.loc ", 'C', 5, 0, "", dbfDuplicates, dbfAscending));
  EXPECT_EQ(dbf.DBFields().GetItem(0)->FieldName(), "AVERYLONGFI");
  EXPECT_EQ(dbf.DBFields().GetItem(1)->FieldName(), "QTH");
  EXPECT_FALSE(dbf.MakeField(2, "  ", 'C', 5, 0, "", dbfDuplicates, dbfAscending));
  EXPECT_FALSE(dbf.MakeField(2, "WIDTHLESS", 'N', 0, 0, "", dbfDuplicates, dbfAscending));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Bad field definition"));
}

TEST_F(DBFTable, TablesWeWriteReadBackInDbfread)
{
  const QString utf8 = CreateQsoTableWith("utf8.dbf", ThreeQsos);
  const QString dos = CreateQsoTableWith("cp866.dbf", ThreeQsos, 0x26);
  const QJsonObject expected = QJsonDocument::fromJson(R"({
    "fields": ["CALL", "NAME", "QSOS", "POWER", "QSL", "DAY"],
    "records": [["K1ABC", "John", "7", "100.5", "True", "2024-01-31"],
                ["DL1XYZ", "Jürgen", "12", "5.25", "False", "1999-12-31"],
                ["UA3AAA", "Иван", "0", "0.0", "True", null]],
    "deleted": 0})")
                                   .object();
  for (const auto& [path, encoding] : {std::pair{utf8, QString("utf-8")}, std::pair{dos, QString()}}) {
    QJsonObject read = ReadWithDbfread(path, encoding);
    ASSERT_FALSE(read.isEmpty());
    if (encoding.isEmpty()) {
      EXPECT_EQ(read.take("encoding").toString(), "cp866");  // picked by the language driver
    }
    read.remove("encoding");
    // "ü" has no place in CP866: it becomes "?", never the converter's 0x1A.
    const QByteArray json = QJsonDocument(expected).toJson();
    const QJsonObject wanted =
        QJsonDocument::fromJson(encoding.isEmpty() ? QByteArray(json).replace("Jürgen", "J?rgen") : json).object();
    EXPECT_EQ(read, wanted) << QJsonDocument(read).toJson().toStdString();
  }
  EXPECT_FALSE(FileBytes(dos).chopped(1).contains('\x1A'));
}

TEST_F(DBFTable, PythonDbfTablesReadInTheirCodePages)
{
  RunTool(DebianPython, {DbfScript("write_python_dbf.py"), FDir.path()}, "python3-dbf");
  TvxDBF dbf;
  dbf.SetFileName(Path("cp866.dbf"));
  ASSERT_TRUE(dbf.Open());
  ASSERT_EQ(dbf.RecordsCount(), 2);
  EXPECT_EQ(dbf.Load("NAME"), "Иван Петров");
  EXPECT_EQ(dbf.FieldByName("QSOS")->AsInteger(), 12);
  EXPECT_DOUBLE_EQ(dbf.FieldByName("POWER")->AsFloat(), 100.5);
  EXPECT_TRUE(dbf.FieldByName("QSL")->AsBoolean());
  EXPECT_EQ(dbf.FieldByName("BORN")->AsDate(), QDate(2024, 1, 31));
  dbf.GotoNext();
  EXPECT_EQ(dbf.Load("name"), "Ёлка");
  EXPECT_EQ(dbf.Load("CALL"), "RK9XYZ");
  EXPECT_TRUE(dbf.FieldByName("BORN")->IsNull());
  EXPECT_FALSE(dbf.FieldByName("QSL")->AsBoolean());

  dbf.SetFileName(Path("cp1252.dbf"));
  ASSERT_TRUE(dbf.Open());
  EXPECT_EQ(dbf.Load("NAME"), "Jürgen Müller");
  EXPECT_DOUBLE_EQ(dbf.FieldByName("POWER")->AsFloat(), 0.5);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(DBFTable, ShapelibTablesRead)
{
  const QString path = Path("shp.dbf");
  RunTool("dbfcreate", {path, "-s", "CALL", "10", "-n", "QSOS", "5", "0", "-n", "PWR", "8", "2"}, "shapelib");
  RunTool("dbfadd", {path, "K1ABC", "7", "12.5"}, "shapelib");
  RunTool("dbfadd", {path, "W1AW", "1234", "0.25"}, "shapelib");
  TvxDBF dbf;
  dbf.SetFileName(path);
  ASSERT_TRUE(dbf.Open());
  EXPECT_EQ(Walk(dbf, "CALL"), QStringList({"K1ABC", "W1AW"}));
  dbf.GotoEnd();
  EXPECT_EQ(dbf.FieldByName("QSOS")->AsInteger(), 1234);
  EXPECT_DOUBLE_EQ(dbf.FieldByName("PWR")->AsFloat(), 0.25);
}

TEST_F(DBFTable, ReadingLeavesTheFileUntouched)
{
  const QString path = CreateQsoTableWith("keep.dbf", ThreeQsos);
  // Another writer's table without the end mark and with an old date.
  QByteArray bytes = FileBytes(path).chopped(1);
  bytes[1] = 90;
  WriteFileBytes(path, bytes);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const QDateTime modified = QFileInfo(path).lastModified();
  {
    TvxDBF dbf;
    dbf.SetFileName(path);
    ASSERT_TRUE(dbf.Open());
    EXPECT_EQ(Walk(dbf, "CALL").size(), 3);
  }
  EXPECT_EQ(FileBytes(path), bytes);
  EXPECT_EQ(QFileInfo(path).lastModified(), modified);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(DBFTable, FileNameKeepsItsLetterCase)
{
  const QString path = CreateQsoTable("Calls.DBF");
  TvxDBF dbf;
  dbf.SetFileName(path);
  EXPECT_EQ(dbf.FileName(), path);
  EXPECT_TRUE(dbf.FileIsExist());
  EXPECT_TRUE(dbf.Open());
}

TEST_F(DBFTable, DeleteMarksOnlyItsRecordAndWriteMakesItLive)
{
  const QString path = CreateQsoTableWith("del.dbf", ThreeQsos);
  TvxDBF dbf;
  dbf.SetFileName(path);
  ASSERT_TRUE(dbf.Open());
  dbf.Seek(0);
  const QByteArray before = FileBytes(path);
  EXPECT_EQ(dbf.Delete(1), dbfOK);
  const QByteArray after = FileBytes(path);
  const int headLen = dbf.Header().headLen;
  const int recLen = dbf.Header().recLen;
  EXPECT_EQ(after[headLen + recLen], '*');
  EXPECT_EQ(after.mid(headLen, recLen), before.mid(headLen, recLen));
  EXPECT_EQ(after.mid(headLen + recLen + 1), before.mid(headLen + recLen + 1));
  EXPECT_FALSE(dbf.CurrentRecDeleted());
  dbf.Seek(1);
  EXPECT_TRUE(dbf.CurrentRecDeleted());
  EXPECT_EQ(ReadWithDbfread(path, "utf-8")["deleted"].toInt(), 1);

  dbf.OnDelete = [](TvxDBF*, bool& Confirm) { Confirm = false; };
  EXPECT_EQ(dbf.Delete(2), dbfCancel);
  EXPECT_EQ(FileBytes(path)[headLen + 2 * recLen], ' ');

  EXPECT_EQ(dbf.Write(1), dbfOK);
  dbf.Seek(1);
  EXPECT_FALSE(dbf.CurrentRecDeleted());
  EXPECT_EQ(dbf.Write(3), dbfError);  // past the last record
}

TEST_F(DBFTable, LockFlagKeepsASecondWriterOut)
{
  const QString path = CreateQsoTableWith("lock.dbf", ThreeQsos);
  TvxDBF first;
  TvxDBF second;
  first.SetFileName(path);
  second.SetFileName(path);
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  TStatusWrite inner = dbfOK;
  first.OnChange = [&](TvxDBF*, bool&) {
    EXPECT_EQ(FileBytes(path)[14], '\1');
    inner = second.Write(0);
  };
  EXPECT_EQ(first.Write(0), dbfOK);
  EXPECT_EQ(inner, dbfBusy);
  EXPECT_EQ(FileBytes(path)[14], '\0');

  // A lock left behind by a crashed writer.
  PatchFile(path, 14, QByteArray(1, '\1'));
  EXPECT_EQ(second.Write(1), dbfBusy);
  EXPECT_EQ(second.Delete(1), dbfBusy);
  second.Append();
  second.Post();
  EXPECT_EQ(second.RecordsCount(), 3);
  PatchFile(path, 14, QByteArray(1, '\0'));
  second.Append();
  second.FieldByName("CALL")->SetAsString("N0CALL");
  second.Post();
  EXPECT_EQ(second.RecordsCount(), 4);
  EXPECT_TRUE(FileBytes(path).endsWith('\x1A'));
}

TEST_F(DBFTable, MissingEndMarkIsReportedWhenReadOnlyAndMendedByAWriter)
{
  const QString path = CreateQsoTableWith("eof.dbf", ThreeQsos);
  WriteFileBytes(path, FileBytes(path).chopped(1));
  {
    TvxDBF dbf;
    dbf.SetReadOnly(true);
    dbf.SetFileName(path);
    ASSERT_TRUE(dbf.Open());
    EXPECT_EQ(dbf.Write(0), dbfError);
  }
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Missing EOF mark"));
  EXPECT_FALSE(FileBytes(path).endsWith('\x1A'));
  {
    TvxDBF dbf;
    dbf.SetFileName(path);
    ASSERT_TRUE(dbf.Open());
    dbf.Seek(2);
    dbf.Load("CALL");
    dbf.FieldByName("NAME")->SetAsString("Ivan");
    dbf.Post();
  }
  EXPECT_TRUE(FileBytes(path).endsWith('\x1A'));
  EXPECT_EQ(ReadWithDbfread(path, "utf-8")["records"].toArray()[2].toArray()[1].toString(), "Ivan");
}

TEST_F(DBFTable, PackKeepsTheLiveRecordsInOrder)
{
  std::vector<TQso> qsos = ThreeQsos;
  qsos.push_back({"W1AW", "Hiram", 1, 1, true, QDate(1914, 1, 1)});
  const QString path = CreateQsoTableWith("pack.dbf", qsos);
  TvxDBF dbf;
  dbf.SetFileName(path);
  ASSERT_TRUE(dbf.Open());
  EXPECT_EQ(dbf.Delete(0), dbfOK);
  EXPECT_EQ(dbf.Delete(2), dbfOK);
  QString asked;
  dbf.OnErase = [&](TvxDBF*, const QString& Name, bool& Confirm) {
    asked = Name;
    Confirm = true;
  };
  ASSERT_TRUE(dbf.PackDBF());
  EXPECT_EQ(asked, "pack.dbf");
  EXPECT_EQ(dbf.RecordsCount(), 2);
  EXPECT_EQ(Walk(dbf, "CALL"), QStringList({"DL1XYZ", "W1AW"}));
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList({"pack.dbf"}));
  const QJsonObject read = ReadWithDbfread(path, "utf-8");
  EXPECT_EQ(read["records"].toArray().size(), 2);
  EXPECT_EQ(read["deleted"].toInt(), 0);

  dbf.OnErase = [](TvxDBF*, const QString&, bool& Confirm) { Confirm = false; };
  EXPECT_FALSE(dbf.PackDBF());
}

TEST_F(DBFTable, FieldValuesByType)
{
  TvxDBF dbf;
  dbf.MakeField(0, "TEXT", 'C', 10, 0, "", dbfDuplicates, dbfAscending);
  dbf.MakeField(1, "DAY", 'D', 0, 0, "", dbfDuplicates, dbfAscending);
  dbf.MakeField(2, "TIME", 'T', 0, 0, "", dbfDuplicates, dbfAscending);
  dbf.MakeField(3, "AMOUNT", 'F', 10, 3, "", dbfDuplicates, dbfAscending);
  dbf.MakeField(4, "COUNT", 'N', 6, 0, "", dbfDuplicates, dbfAscending);
  dbf.CreateDB(Path("values.dbf"));
  ASSERT_TRUE(dbf.Open());
  dbf.Append();
  dbf.Cancel();
  TDBField& text = *dbf.FieldByName("TEXT");
  text.SetAsString("HELLO");
  EXPECT_TRUE(text.EndingString("lo"));
  EXPECT_TRUE(text.BeginString("he"));
  EXPECT_FALSE(text.EndingString(""));
  EXPECT_TRUE(text.ContainString("ELL"));
  EXPECT_THROW(text.AsCurrency(), EDBFError);
  dbf.InternalSave("DAY", "00000000");
  EXPECT_TRUE(dbf.FieldByName("DAY")->IsNull());
  dbf.InternalSave("DAY", "20240131");
  EXPECT_EQ(dbf.FieldByName("DAY")->AsDate(), QDate(2024, 1, 31));
  dbf.InternalSave("DAY", "20240231");
  EXPECT_FALSE(dbf.FieldByName("DAY")->AsDate().isValid());
  dbf.FieldByName("TIME")->SetAsTime(QTime(23, 5, 9));
  EXPECT_EQ(dbf.Load("TIME"), "230509");
  EXPECT_EQ(dbf.FieldByName("TIME")->AsTime(), QTime(23, 5, 9));
  dbf.FieldByName("AMOUNT")->SetAsFloat(-12.3456);
  EXPECT_EQ(dbf.Load("AMOUNT"), "-12.346");
  EXPECT_DOUBLE_EQ(dbf.FieldByName("AMOUNT")->AsCurrency(), -12.346);
  dbf.FieldByName("COUNT")->SetAsInteger(42);
  QString raw;
  dbf.InternalLoad("COUNT", raw);
  EXPECT_EQ(raw, "    42");
  dbf.InternalSave("COUNT", "4x");
  EXPECT_EQ(dbf.FieldByName("COUNT")->AsInteger(), 0);
}

TEST_F(DBFTable, FieldsFromTheMakeFieldsHandler)
{
  TvxDBF dbf;
  dbf.OnMakeFields = [](TvxDBF*, int& Posit, TCharrs11& Name, char& What, quint8& Len, quint8& Places, TCharrs11&,
                        TFieldReq&, TSortByIndex&) {
    if (Posit == 2) {
      Posit = -1;
      return;
    }
    const QByteArray name = Posit == 0 ? "call" : "qth";
    std::copy(name.begin(), name.end(), Name.begin());
    What = 'c';
    Len = quint8(8 + Posit);
    Places = 0;
  };
  dbf.CreateDB(Path("handler.dbf"));
  EXPECT_EQ(ReadWithDbfread(Path("handler.dbf"), "utf-8")["fields"].toArray(), QJsonArray({"CALL", "QTH"}));
}

TEST_F(DBFTable, DamagedHeadersAreReportedNotRead)
{
  {
    TvxDBF sound;
    sound.SetFileName(DbfFixture("sound.dbf"));
    ASSERT_TRUE(sound.Open());
    EXPECT_EQ(sound.Load("NAME"), "HELLO");
  }
  const QStringList fixtures = {"short_header.dbf",
                                "headlen_past_end.dbf",
                                "headlen_too_small.dbf",
                                "reclen_short.dbf",
                                "field_wider_than_record.dbf",
                                "records_past_end.dbf",
                                "descriptor_cut.dbf",
                                "no_fields.dbf"};
  for (const QString& name : fixtures) {
    SCOPED_TRACE(name.toStdString());
    TestMessages().Clear();
    TvxDBF dbf;
    dbf.SetFileName(DbfFixture(name));
    ASSERT_TRUE(dbf.FileIsExist());
    EXPECT_FALSE(dbf.Open());
    EXPECT_FALSE(dbf.FileIsOpen());
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Cannot open DBF file"));
  }
}

TEST_F(DBFTable, PasswordMustMatch)
{
  const QString path = CreateQsoTable("pw.dbf");
  TvxDBF dbf;
  QStringList errors;
  dbf.OnError = [&](TvxDBF*, const QString& Message) { errors << Message; };
  dbf.SetFileName(path);
  dbf.SetPassword("Secret");
  EXPECT_EQ(dbf.Password(), "secret");
  dbf.OnPassword = [](TvxDBF*, QString& Pass) { Pass = "secret"; };
  EXPECT_FALSE(dbf.Open());
  EXPECT_EQ(errors, QStringList({"No password match"}));
  dbf.OnPassword = [](TvxDBF*, QString& Pass) { Pass = "Secret"; };
  EXPECT_TRUE(dbf.Open());
  EXPECT_EQ(TestMessages().Count(), 0u);
}
