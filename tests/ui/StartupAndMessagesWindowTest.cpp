#include "Utils/IniFile.h"
#include "controls/gui/EditQZ.h"
#include "ui/MessagesList.h"
#include "ui/StartupReport.h"
#include "ui/gui/ShowMessagesForm.h"
#include "ui/gui/ZagrForm.h"

#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

TEST(StartupWindow, CountsItsLinesAndKeepsTheCountForTheNextStart)
{
  QTemporaryDir data;
  TQZIniFile ini(data.filePath(QStringLiteral("zelqo.ini")));
  ini.WriteInteger(QStringLiteral("ZagrForm"), QStringLiteral("TotalCallsInformationForLoading"), 3);
  QWidget other;
  other.show();
  ShowStartupWindow(&ini);
  ASSERT_NE(StartupWindow(), nullptr);
  EXPECT_FALSE(other.isEnabled());
  for (int i = 1; i <= 5; ++i) {
    AddStartupMessage(QStringLiteral("Step %1").arg(i));
  }
  TZagrForm* window = StartupWindow();
  EXPECT_EQ(window->LoadProgressBar->maximum(), 3);
  EXPECT_EQ(window->LoadProgressBar->value(), 3);
  EXPECT_EQ(window->ZagrMemo->GetStrings(4), QStringLiteral("Step 5"));
  EXPECT_EQ(LastStartupReport(), QStringLiteral("Step 5"));
  CloseStartupWindow();
  EXPECT_EQ(StartupWindow(), nullptr);
  EXPECT_TRUE(other.isEnabled());
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("ZagrForm"), QStringLiteral("TotalCallsInformationForLoading"), 0), 5);
  // After it closed, reports are only remembered.
  AddStartupMessage(QStringLiteral("later"));
  EXPECT_EQ(LastStartupReport(), QStringLiteral("later"));

  // A stored count of 0 keeps the bar's own maximum.
  ini.WriteInteger(QStringLiteral("ZagrForm"), QStringLiteral("TotalCallsInformationForLoading"), 0);
  ShowStartupWindow(&ini);
  EXPECT_EQ(StartupWindow()->LoadProgressBar->maximum(), 100);
  CloseStartupWindow();
}

TEST(MessagesWindow, TextsFromAnyThreadArriveInOrderWithoutShowingIt)
{
  QTemporaryDir data;
  TShowMessagesForm form(data.path() + QStringLiteral("/"), nullptr);
  std::thread worker([] {
    AddMessage(QStringLiteral("first"), false);
    AddMessage(QStringLiteral("second"), false);
  });
  worker.join();
  QCoreApplication::sendPostedEvents(&form, TShowMessagesForm::NoticeEventType());
  EXPECT_TRUE(form.isHidden());
  const QString text = form.MessagesMemo->Text();
  EXPECT_LT(text.indexOf(QStringLiteral("first")), text.indexOf(QStringLiteral("second")));
  EXPECT_GE(text.indexOf(QStringLiteral("first")), 0);
  EXPECT_EQ(PendingMessages().Count(), 0);

  // On the main thread the text is in the window when the call returns.
  AddMessage(QStringLiteral("upload failed"), true);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.MessagesMemo->Text().contains(QStringLiteral("upload failed")));
}

TEST(MessagesWindow, ShowErrorWindowShowsItWithEveryText)
{
  QTemporaryDir data;
  TQZIniFile ini(data.filePath(QStringLiteral("zelqo.ini")));
  ini.WriteBool(QStringLiteral("MainSetup"), QStringLiteral("ShowErrorWindow"), true);
  TShowMessagesForm form(data.path() + QStringLiteral("/"), &ini);
  AddMessage(QStringLiteral("note"), false);
  EXPECT_TRUE(form.isVisible());
}
