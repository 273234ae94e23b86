// The programs window: a program put into the table is saved to the list
// file of the chosen place when the window closes, with both options.

#include "ui/gui/LoadProgramForm.h"

#include "Utils/IniFile.h"
#include "ui/ProgramsOnStart.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LoadProgramForm, SavesTheTableAndTheOptionsOnClosing)
{
  QTemporaryDir root;
  const QString iniFolder = root.path() + QStringLiteral("/INI/");
  const QString viewFolder = root.path() + QStringLiteral("/INI/Views/Main/");
  ASSERT_TRUE(QDir().mkpath(viewFolder));
  TQZIniFile mainIni(iniFolder + QStringLiteral("zelqo.ini"));
  {
    TLoadProgramForm form(&mainIni, viewFolder, iniFolder);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Load program on start"));
    EXPECT_EQ(form.Table().RecordCount(), 0);
    form.SetCurrentProgramPath(QStringLiteral("/usr/bin/true"));
    form.CloseOnExitCheckBox()->setChecked(true);
    form.accept();
  }
  EXPECT_TRUE(mainIni.ReadBool(ExternalProgsSection, QStringLiteral("CloseOnExit"), false));
  EXPECT_FALSE(mainIni.ReadBool(ExternalProgsSection, QStringLiteral("LinkToViews"), true));
  const std::vector<TListedProgram> listed = ReadProgramsList(iniFolder + ProgramsListName);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Name, QStringLiteral("true"));
  EXPECT_EQ(listed[0].Path, QStringLiteral("/usr/bin/true"));

  // Linked to views: the view's own list, empty so far; deleting a row.
  TLoadProgramForm form(&mainIni, viewFolder, iniFolder);
  EXPECT_EQ(form.Table().RecordCount(), 1);
  form.LinkToViewsCheckBox()->setChecked(true);
  EXPECT_EQ(form.Table().RecordCount(), 0);
  form.SetCurrentProgramPath(QStringLiteral("/usr/bin/false"));
  form.DeleteCurrentRow();
  form.accept();
  EXPECT_TRUE(ReadProgramsList(viewFolder + ProgramsListName).empty());
  EXPECT_EQ(ReadProgramsList(iniFolder + ProgramsListName).size(), 1u);
}

}  // namespace
