// The CD-ROM callbooks in the program on this system, where their libraries
// do not exist: the settings' "Test RAC callbook" button says so, and the
// window is registered.

#include "Utils/IniFile.h"
#include "Utils/gui/FormRegistry.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"
#include "ui/SetupSettings.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/SetupForm.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LocalSearchSources, TestRACCallbookReportsTheMissingLibrary)
{
  RegisterLocalSearchSources();
  EXPECT_TRUE(IsFormClassRegistered("TQRZCallbookForm"));

  QTemporaryDir dir;
  const QString data = dir.path() + u'/';
  QDir().mkpath(data + "INI");
  TQZIniFile main(data + "INI/zelqo.ini");
  main.SaveWhenExit = false;
  TQZIniFile view(data + "INI/view.ini");
  view.SaveWhenExit = false;
  TSetupContext context;
  context.MainIni = &main;
  context.ViewIni = &view;
  context.DataFolder = data;
  context.ProgramFolder = TestProgramFolder() + u'/';
  TSetupForm form(context);
  form.show();
  auto* button = form.findChild<QPushButton*>("TestRACCallbookButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  TestMessages().Clear();
  button->click();
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages().front().Text.endsWith("DLL raccd32a.dll not found!"));
  EXPECT_EQ(TestMessages().Messages().front().Caption, "Error");
}

}  // namespace
