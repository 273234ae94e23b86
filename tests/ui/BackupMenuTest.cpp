// "Create backup archive now" writes the archive into the backup settings'
// archive folder and tells the operator where it went.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include "logstore/JetDatabase.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

namespace {

class BackupMenuTest : public TProgramRun {};

TEST_F(BackupMenuTest, TheArchiveIsWrittenAndItsPathShown)
{
  const QString folder = FData + QStringLiteral("/Archives");
  WriteMainSetting(FData, QStringLiteral("BackupSetup"), QStringLiteral("DirDatabaseArchive"), folder);
  WriteMainSetting(FData, QStringLiteral("BackupSetup"), QStringLiteral("DeletePrevBackup"), QStringLiteral("1"));
  // The user database the archive holds, as the first start makes it.
  QDir().mkpath(FData + QStringLiteral("/DATA"));
  QString error;
  CreateJetDatabase(FData + QStringLiteral("/DATA/UserDataBase.mdb"), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  Start();
  TestMessages().Clear();
  QAction* item = FForm->findChild<QAction*>(QStringLiteral("ArchiveCreateMenu"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  const QString archive = folder + u'/' + LogName + QStringLiteral("_Backup.zip");
  EXPECT_TRUE(QFileInfo::exists(archive));
  ASSERT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_TRUE(TestMessages().AllText().contains(QDir::toNativeSeparators(archive)))
      << TestMessages().AllText().toStdString();
}

}  // namespace
