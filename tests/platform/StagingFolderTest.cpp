#include "platform/StagingFolder.h"
#include "tests/platform/SqliteTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

class StagingFolderTest : public testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.path() + QLatin1Char('/') + Name; }
  QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
  QTemporaryDir FDir;
};

TEST_F(StagingFolderTest, AFileMovedIntoPlaceReplacesTheTargetAndTheFolderGoes)
{
  WriteBytes(Path("copy.qzd2"), "old");
  {
    TStagingFolder staging;
    ASSERT_TRUE(staging.Create(Path("copy.qzd2"), ".tmp"));
    WriteBytes(staging.FilePath("new"), "new");
    WriteBytes(staging.FilePath("new-journal"), "journal");
    ASSERT_TRUE(staging.MoveIntoPlace("new"));
  }
  EXPECT_EQ(FileBytes(Path("copy.qzd2")), "new");
  EXPECT_THAT(Entries(), testing::ElementsAre("copy.qzd2"));

  // Not moved: the target stays, the folder goes with what it held.
  {
    TStagingFolder staging;
    ASSERT_TRUE(staging.Create(Path("copy.qzd2"), ".tmp"));
    WriteBytes(staging.FilePath("half"), "half");
  }
  EXPECT_EQ(FileBytes(Path("copy.qzd2")), "new");
  EXPECT_THAT(Entries(), testing::ElementsAre("copy.qzd2"));
}

TEST_F(StagingFolderTest, LeftoversOfKilledRunsGoAndALivingRunsFolderStays)
{
  TStagingFolder living;
  ASSERT_TRUE(living.Create(Path("copy.qzd2"), ".tmp"));
  const QString livingName = QFileInfo(living.FilePath("x")).path().section(u'/', -1);

  const struct {
    const char* Name;
    bool Folder;
    bool Removed;
  } cases[] = {
      {"copy.qzd2.Ab3dE9.tmp", true, true},           // a killed run's folder, with its copy inside
      {"copy.qzd2.Xy12zQ.tmp", false, true},          // a temporary file of the kind older runs made
      {"copy.qzd2.Xy12zQ.tmp-journal", false, true},  // and its journal
      {"copy.qzd2.Ab3dE9.part", false, false},        // another kind of leftover
      {"copy.qzd2.toolong.tmp", false, false},        // not six characters
      {"other.qzd2.Ab3dE9.tmp", false, false},        // another target
      {"copy.qzd2", false, false},                    // the target itself
  };
  for (const auto& c : cases) {
    if (c.Folder) {
      ASSERT_TRUE(QDir().mkpath(Path(c.Name)));
      WriteBytes(Path(c.Name) + "/copy.qzd2", "half");
    } else {
      WriteBytes(Path(c.Name), "x");
    }
  }
  RemoveStagingLeftovers(Path("copy.qzd2"), ".tmp");
  const QStringList entries = Entries();
  for (const auto& c : cases) {
    EXPECT_EQ(entries.contains(c.Name), !c.Removed) << c.Name;
  }
  EXPECT_TRUE(entries.contains(livingName));
}

}  // namespace
