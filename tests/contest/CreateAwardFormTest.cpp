// The award editor: save, load, export and import round trip, a value list
// at level 3, names that may not become a table, and a save that fails
// halfway, which keeps the old award and says so.

#include "contest/gui/CreateAwardForm.h"

#include "Utils/MessageBox.h"
#include "tests/support/RecordingMessageSink.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs TCreateAwardForm against a temporary SQLite awards file and checks what it leaves there.
// SetUp creates the AwardsList table the form works on, SaveZones and LoadFromList work the form
// through its named widgets, and the tests read saved awards back through FAwards, their own
// connection to the same file. That makes the database, not the form's memory, the judge of a
// save.
class CreateAwardFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    ASSERT_TRUE(FAwards.Open(AwardsFile(), somCreate));
    FAwards.Execute(
        QStringLiteral("CREATE TABLE AwardsList (AwardName TEXT, FirstField TEXT, SecondField TEXT, "
                       "ThridField TEXT, FirstFieldVisible INTEGER, SecondFieldVisible INTEGER)"));
    TestMessages().Clear();
  }

  QString AwardsFile() const { return FDir.filePath(QStringLiteral("AwardsBase.mdb")); }
  QString WriteFile(const QString& Name, const QByteArray& Text) const
  {
    QFile file(FDir.filePath(Name));
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    return file.fileName();
  }
  // A WAZ award of zones 01 and 05 made in the editor.
  void SaveZones(TCreateAwardForm& Form, const QString& Name)
  {
    Form.findChild<QLineEdit*>(QStringLiteral("AwardNameEdit"))->setText(Name);
    Form.findChild<QComboBox*>(QStringLiteral("FirstFieldComboBox"))->setCurrentText(QStringLiteral("WAZ"));
    // Choosing the field fills the level at once, one row per zone; rows count from 0, so rows 0
    // and 4 are zones 01 and 05.
    ASSERT_EQ(Form.Level(0).Count(), 40);
    Form.Level(0).SetUsed(0, true);
    Form.Level(0).SetUsed(4, true);
    Form.SaveAwardButtonClick();
  }
  void LoadFromList(TCreateAwardForm& Form, const QString& Name)
  {
    auto* list = Form.findChild<QListWidget*>(QStringLiteral("AwardsListBox"));
    list->setCurrentItem(list->findItems(Name, Qt::MatchExactly).value(0));
    Form.LoadAward();
  }

  QTemporaryDir FDir;
  TSqlConnection FAwards;
};

TEST_F(CreateAwardFormTest, SaveLoadExportAndImportRoundTrip)
{
  TCreateAwardForm form({AwardsFile(), nullptr});
  SaveZones(form, QStringLiteral("Zones"));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(AwardNames(FAwards), QStringList{QStringLiteral("Zones")});

  // A new form starts without the first one's state, so the marks checked below come from the
  // file.
  TCreateAwardForm loaded({AwardsFile(), nullptr});
  LoadFromList(loaded, QStringLiteral("Zones"));
  EXPECT_EQ(loaded.Level(0).UsedValues(), (QStringList{"01", "05"}));
  const QString exported = FDir.filePath(QStringLiteral("Zones.txt"));
  loaded.ExportAwardFile(exported);
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("WAZ\r\n01\r\n05\r\n"));

  // A district award file: the one-digit county of UA gets its leading zero.
  loaded.LoadAwardFile(WriteFile(QStringLiteral("RDA.txt"), "Country;State;County\r\nUA;MO;5\r\n"));
  EXPECT_EQ(loaded.Definition().AwardName, QStringLiteral("RDA"));
  EXPECT_EQ(loaded.Definition().ThridField, QStringLiteral("County"));
  EXPECT_EQ(loaded.Level(2).UsedRows(), (QVector<TAwardCriteria>{{"UA", "MO", "05"}}));
  loaded.SaveAwardButtonClick();
  EXPECT_EQ(LoadAwardRows(FAwards, loaded.Definition()), (QVector<TAwardCriteria>{{"UA", "MO", "05"}}));
}

TEST_F(CreateAwardFormTest, ValueListLineFillsLevelThree)
{
  TCreateAwardForm form({AwardsFile(), nullptr});
  form.LoadCriteriaFromText(2, WriteFile(QStringLiteral("list.txt"), "UA,MO\r\n\r\nUA,MO,07\r\n"));
  ASSERT_EQ(form.Level(2).Count(), 2);
  // With two values the last one goes to the level's own field and the middle one stays empty. The
  // blank line gives no row.
  EXPECT_EQ(form.Level(2).Row(0), (TAwardCriteria{"UA", "", "MO"}));
  EXPECT_EQ(form.Level(2).Row(1), (TAwardCriteria{"UA", "MO", "07"}));
  EXPECT_FALSE(form.Level(2).Used(0));
}

TEST_F(CreateAwardFormTest, NamesThatMayNotBecomeATableAreRefused)
{
  TCreateAwardForm form({AwardsFile(), nullptr});
  // The first is the list table itself, the second has the prefix SQLite reserves, and the others
  // carry characters that could end the name in a statement.
  for (const char* name : {"AwardsList", "sqlite_award", "Zones;DROP TABLE AwardsList", "Zo\"nes"}) {
    TestMessages().Clear();
    SaveZones(form, QLatin1String(name));
    EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("award name"))) << name;
  }
  EXPECT_TRUE(AwardNames(FAwards).isEmpty());
  EXPECT_TRUE(FAwards.TableExists(QStringLiteral("AwardsList")));
}

TEST_F(CreateAwardFormTest, FailedSaveKeepsTheOldAwardAndSaysSo)
{
  TCreateAwardForm form({AwardsFile(), nullptr});
  SaveZones(form, QStringLiteral("Zones"));
  // Made after the first save and limited to ITU, so the WAZ award is stored and only the rewrite
  // aborts, inside the form's own statements.
  FAwards.Execute(
      QStringLiteral("CREATE TRIGGER Boom AFTER INSERT ON AwardsList WHEN NEW.FirstField = 'ITU' "
                     "BEGIN SELECT RAISE(ABORT, 'boom'); END"));
  form.findChild<QComboBox*>(QStringLiteral("FirstFieldComboBox"))->setCurrentText(QStringLiteral("ITU"));
  ASSERT_EQ(form.Level(0).Count(), 80);
  form.Level(0).SetUsed(1, true);
  // Must be queued before the click, as the question comes up during the save.
  TestMessages().QueueAnswers({idOK});  // "Award already exist! Rewrite?"
  form.SaveAwardButtonClick();
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Can't make award!")));
  const TAwardDefinition zones = {"Zones", "WAZ", "", "", true, true};
  // Both zones and no ITU value: whatever the save had replaced is undone.
  EXPECT_EQ(LoadAwardRows(FAwards, zones), (QVector<TAwardCriteria>{{"01"}, {"05"}}));
}

}  // namespace
