#include "countrytable/CountryTableFile.h"
#include "countrytable/gui/MainUnit.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "tables/VolgaTable.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// The record line the editor writes for the record of CountryFixture:
// WAZ behind column 27, ITU 32, continent 37, latitude 43, longitude 52,
// offset 62, main prefix 70, flag 78, ADIF 84, state 90.
const char* const WrittenRecordLine =
    "Testland:                  1:   2:   EU:   1.50:    2.50:     1.0:    TL:     3:    4:    :";

// Ten fields, one prefix line; then a record with a field too few and one
// with a bad number, each with a prefix line that must not land anywhere.
const char* const CountryFixture =
    "Testland:1:2:EU:1.5:2.5:1:TL:3:4:\r\n"
    "    TL;\r\n"
    "Shortland:1:2:EU:1.5:2.5:1:SL:3:\r\n"
    "    SL;\r\n"
    "Badland:x:2:EU:1.5:2.5:1:BL:3:4:\r\n"
    "    BL;\r\n";

class CountryTable : public testing::Test {
protected:
  void SetUp() override
  {
    TestMessages().Clear();
    OpenCountryTable(FTable);
    FFile = FDir.filePath(QStringLiteral("country_user.dat"));
    WriteBytes(FFile, CountryFixture);
  }

  QString Field(const char* Name) const { return FTable.FieldByName(QLatin1String(Name))->AsString(); }

  QTemporaryDir FDir;
  QString FFile;
  TVolgaTable FTable;
};

}  // namespace

TEST_F(CountryTable, ARecordIsWrittenBackInItsColumnsAndBadLinesAreKeptAsTheyStand)
{
  QStringList problems;
  QStringList kept;
  ASSERT_TRUE(LoadCountryFile(FTable, FFile, problems, kept));
  EXPECT_EQ(problems, (QStringList{QStringLiteral("Shortland:1:2:EU:1.5:2.5:1:SL:3:"),
                                   QStringLiteral("Badland:x:2:EU:1.5:2.5:1:BL:3:4:")}));
  ASSERT_EQ(FTable.RecordCount(), 1);
  EXPECT_EQ(RecordPrefixList(FTable), QStringLiteral("TL;"));
  EXPECT_EQ(CountryFileText(FTable, soAll, kept),
            QStringLiteral("Shortland:1:2:EU:1.5:2.5:1:SL:3:\r\n    SL;\r\nBadland:x:2:EU:1.5:2.5:1:BL:3:4:\r\n"
                           "    BL;\r\n") +
                QString::fromLatin1(WrittenRecordLine) + QStringLiteral("\r\n    TL;\r\n"));

  // The written file is what the main program's country loader reads.
  ASSERT_TRUE(SaveCountryFile(FTable, FFile, soAll, {}));
  FreeCountryTables();
  ASSERT_TRUE(LoadCountryTables(FFile, clfDistrict | clfMergeByName, problems));
  TCountryData data;
  GetCountryDataByMainPrefix(QStringLiteral("TL"), data);
  FreeCountryTables();
  EXPECT_EQ(data.Country, QStringLiteral("Testland"));
  EXPECT_EQ(data.WAZ, 1);
  EXPECT_EQ(data.ITU, 2);
  EXPECT_EQ(data.Continent, QStringLiteral("EU"));
  EXPECT_DOUBLE_EQ(data.Lat, 1.5);
  EXPECT_DOUBLE_EQ(data.Lon, 2.5);
  EXPECT_DOUBLE_EQ(data.UTC, 1.0);
  EXPECT_EQ(data.FlagNumer, 3);
  EXPECT_EQ(data.ADIFCode, 4);
}

TEST_F(CountryTable, LongPrefixListsAreCutBehindTheCommaPastColumn64)
{
  struct TCase {
    int Length;
    int Lines;
  };
  for (const TCase& c : {TCase{65, 1}, TCase{66, 1}, TCase{140, 3}}) {
    SCOPED_TRACE(c.Length);
    QString list;
    while (list.size() + 4 < c.Length) {
      list += QStringLiteral("AB%1,").arg(list.size() % 10);
    }
    list += QString(c.Length - list.size() - 1, u'Z') + u';';
    ASSERT_EQ(list.size(), c.Length);
    const QStringList lines = PrefixLines(list);
    EXPECT_EQ(lines.size(), c.Lines);
    QString joined;
    for (int i = 0; i < lines.size(); ++i) {
      ASSERT_TRUE(lines[i].startsWith(QStringLiteral("    ")));
      joined += lines[i].mid(4);
      if (i + 1 < lines.size()) {
        EXPECT_TRUE(lines[i].endsWith(u','));
        EXPECT_GT(lines[i].size() - 4, 64);
        EXPECT_LE(lines[i].size() - 4, 69);
      }
    }
    EXPECT_EQ(joined, list);
  }
}

TEST_F(CountryTable, TwoSavesKeepOnlyThePreviousVersion)
{
  QStringList problems;
  QStringList kept;
  ASSERT_TRUE(LoadCountryFile(FTable, FFile, problems, kept));
  ASSERT_TRUE(SaveCountryFile(FTable, FFile, soAll, kept));
  const QByteArray firstSave = FileBytes(FFile);
  FTable.Edit();
  FTable.FieldByName(QStringLiteral("WAZ"))->SetAsInteger(7);
  FTable.Post();
  ASSERT_TRUE(SaveCountryFile(FTable, FFile, soAll, kept));
  EXPECT_EQ(FileBytes(FFile + QStringLiteral(".bak")), firstSave);
  EXPECT_THAT(FileBytes(FFile).toStdString(), HasSubstr("Testland:                  7:"));
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("country_user.dat"), QStringLiteral("country_user.dat.bak")}));
}

TEST_F(CountryTable, NameSwapsAndRussiaNames)
{
  const std::pair<const char*, const char*> cases[] = {
      {"European Russia (Kaliningrad)", "Kaliningrad (European Russia)"},
      {"Asiatic Russia ( Altay ) /UA9Y", "Altay (Asiatic Russia) /UA9Y"},
      {"Germany", "Germany"},
  };
  for (const auto& [name, swapped] : cases) {
    EXPECT_EQ(SwappedCountryName(QString::fromLatin1(name)), QString::fromLatin1(swapped)) << name;
  }
  const std::pair<const char*, const char*> russia[] = {
      {"Eu. Russia (Moscow)", "Moscow (European Russia)"},
      {"As. Russia", "Asiatic Russia"},
  };
  for (const auto& [name, expected] : russia) {
    FTable.Append();
    FTable.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
    FTable.FieldByName(QStringLiteral("MainPrefix"))->SetAsString(QString::fromLatin1(name).left(3));
    FTable.Post();
  }
  ExpandRussiaNames(FTable);
  SwapDistrictNames(FTable);
  QStringList names;
  for (FTable.First(); !FTable.Eof(); FTable.Next()) {
    names.append(Field("Name"));
  }
  EXPECT_THAT(names, testing::UnorderedElementsAre("Moscow (European Russia)", "Asiatic Russia"));
}

// The real public country file merged into a small own file: the known
// country keeps its prefixes and gains the new ones once, new countries
// come with their longitude turned east.
TEST_F(CountryTable, MergingTheRealCtyDatAddsCountriesAndEachPrefixOnce)
{
  WriteBytes(FFile, "Sov Mil Order of Malta:15:28:EU:41.9:0:-1:1A:246:246:\r\n    1AX,1a;\r\n");
  QStringList problems;
  QStringList kept;
  ASSERT_TRUE(LoadCountryFile(FTable, FFile, problems, kept));
  QStringList newCountries;
  const QString cty = TestProgramFolder() + QStringLiteral("/CountryData/cty.dat");
  ASSERT_TRUE(MergeCtyFile(FTable, cty, newCountries, problems));
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  EXPECT_EQ(FTable.RecordCount(), newCountries.size() + 1);
  EXPECT_GT(newCountries.size(), 300);

  ASSERT_TRUE(FTable.Locate(QStringLiteral("Name"), QStringLiteral("Sov Mil Order of Malta"), 0));
  EXPECT_EQ(RecordPrefixList(FTable), QStringLiteral("1AX,1a;"));
  EXPECT_EQ(Field("Longitude").toDouble(), 12.43);
  EXPECT_EQ(Field("Flag"), QStringLiteral("246"));
  ASSERT_TRUE(FTable.Locate(QStringLiteral("Name"), QStringLiteral("Spratly Islands"), 0));
  EXPECT_EQ(Field("Longitude").toDouble(), 114.23);
  EXPECT_THAT(RecordPrefixList(FTable).toStdString(), testing::StartsWith("9M0,BM9S,"));
  for (FTable.First(); !FTable.Eof(); FTable.Next()) {
    QString list = RecordPrefixList(FTable);
    const QStringList prefixes = list.remove(u';').toUpper().split(u',');
    EXPECT_EQ(QSet<QString>(prefixes.begin(), prefixes.end()).size(), prefixes.size()) << Field("Name").toStdString();
  }
  EXPECT_THAT(newCountries.join(u'\n').toStdString(), HasSubstr("Spratly Islands:"));
}

// The project's own shipped files: comments, the deleted-entity layout and
// the flag list are kept as they stand, and a district record keeps its
// P-150-C code, so opening and saving loses nothing.
TEST_F(CountryTable, TheShippedFilesSurviveAnOpenAndSave)
{
  for (const char* name : {"country_district.dat", "country_deleted.dat", "country_addon_data.dat"}) {
    SCOPED_TRACE(name);
    const QByteArray original = FileBytes(TestDataFile(QStringLiteral("countrydata/") + QLatin1String(name)));
    WriteBytes(FFile, original);
    OpenCountryTable(FTable);
    QStringList problems;
    QStringList kept;
    ASSERT_TRUE(LoadCountryFile(FTable, FFile, problems, kept));
    const int records = FTable.RecordCount();
    ASSERT_TRUE(SaveCountryFile(FTable, FFile, soAll, kept));
    const QByteArray saved = FileBytes(FFile);
    if (records == 0) {
      EXPECT_EQ(QByteArray(saved).replace("\r\n", "\n"), QByteArray(original).replace("\r\n", "\n"));
    }
    // A second open and save gives the same bytes.
    OpenCountryTable(FTable);
    QStringList keptAgain;
    ASSERT_TRUE(LoadCountryFile(FTable, FFile, problems, keptAgain));
    EXPECT_EQ(keptAgain, kept);
    EXPECT_EQ(FTable.RecordCount(), records);
    ASSERT_TRUE(SaveCountryFile(FTable, FFile, soAll, keptAgain));
    EXPECT_EQ(FileBytes(FFile), saved);
  }

  // The district record is read back by the main program's loader whole.
  WriteBytes(FFile, FileBytes(TestDataFile(QStringLiteral("countrydata/country_district.dat"))));
  OpenCountryTable(FTable);
  QStringList problems;
  QStringList kept;
  ASSERT_TRUE(LoadCountryFile(FTable, FFile, problems, kept));
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  EXPECT_EQ(kept.size(), 6);
  ASSERT_EQ(FTable.RecordCount(), 1);
  EXPECT_EQ(Field("P150C"), QStringLiteral("IT9"));
  ASSERT_TRUE(SaveCountryFile(FTable, FFile, soAll, kept));
  FreeCountryTables();
  ASSERT_TRUE(LoadCountryTables(FFile, clfDistrict, problems));
  TCountryData data;
  GetCountryDataByP150C(QStringLiteral("IT9"), data);
  FreeCountryTables();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  EXPECT_EQ(data.Country, QStringLiteral("Sicily"));
  EXPECT_EQ(data.MainPref, QStringLiteral("I"));
  EXPECT_EQ(data.ADIFCode, 248);
  EXPECT_EQ(data.FlagNumer, 248);
  EXPECT_DOUBLE_EQ(data.Lon, 14.0);
}

TEST_F(CountryTable, TheEditorReportsAMissingFileAndAsksBeforeDiscardingEdits)
{
  TMainForm form(TestProgramFolder());
  form.show();
  EXPECT_FALSE(form.OpenFile(FDir.filePath(QStringLiteral("missing.dat"))));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("File country.dat not found!"));
  EXPECT_TRUE(form.isVisible());
  ASSERT_TRUE(form.OpenFile(FFile));
  EXPECT_FALSE(form.Modified());
  form.CopyFlagAndADIF();
  form.PasteFlagAndADIF();
  ASSERT_TRUE(form.Modified());
  TestMessages().QueueAnswers({idCancel});
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  TestMessages().QueueAnswers({idYes});
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(QFile::exists(FFile + QStringLiteral(".bak")));
}
