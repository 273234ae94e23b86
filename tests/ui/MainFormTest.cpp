#include "ui/MainForm.h"

#include "Utils/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(MainForm, KeepsItsPlaceAndSizeAcrossRuns)
{
  QTemporaryDir dataFolder;
  const QString iniPath = dataFolder.filePath(QStringLiteral("INI/zelqo.ini"));
  {
    TMainForm first(dataFolder.path());
    first.show();
    first.setGeometry(140, 160, 700, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    first.close();
  }
  ASSERT_TRUE(QFile::exists(iniPath));
  TQZIniFile ini(iniPath);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 0), 140);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 700);

  TMainForm second(dataFolder.path());
  EXPECT_EQ(second.geometry(), QRect(140, 160, 700, 500));
}
