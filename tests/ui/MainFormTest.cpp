#include "ui/MainForm.h"

#include "Utils/IniFile.h"

#include <QAction>
#include <QFile>
#include <QMenu>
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
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("State"), -1), 0);

  TMainForm second(dataFolder.path());
  EXPECT_EQ(second.geometry(), QRect(140, 160, 700, 500));
}

TEST(MainForm, CarriesTheSystemCaptionBar)
{
  QTemporaryDir dataFolder;
  TMainForm form(dataFolder.path());
  ASSERT_NE(form.CaptionPanel(), nullptr);
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  // The main form's bar menu offers every window command.
  QStringList texts;
  for (const QAction* action : form.CaptionPanel()->PopupMenu()->actions()) {
    texts.append(action->text());
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("Maximize")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Close")));
}
