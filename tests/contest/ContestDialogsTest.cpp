// The contest's small dialogs offscreen: the CW contest templates on a
// fresh macro file, and the contest identifiers with blank lines, a missing
// file and the shipped list.

#include "contest/gui/ContestIDForm.h"
#include "contest/gui/EditCWContestModesForm.h"

#include "Utils/IniFile.h"
#include "tests/support/RecordingMessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// The form is opened on an ini file that does not exist yet, saved unedited, and the file is then
// read back through a second ini object, so the shown defaults and the written ones are both
// checked.
TEST(EditCWContestModesTest, FreshMacroFileShowsDefaultsAndOKWritesThemAll)
{
  QTemporaryDir dir;
  const QString file = dir.filePath("CWMachine.ini");
  {
    // The form keeps working on this ini object, so it is declared second and destroyed first. The
    // scope ends both before the file is reopened.
    TQZIniFile macros(file);
    TEditCWContestModesForm form(&macros);
    EXPECT_EQ(form.windowTitle(), "Edit CW Contest modes..");
    EXPECT_EQ(form.Edits[0]->text(), "[TX][MYCALL] TEST[RX]");
    // Index 8 is the ninth and last text, the one the table below expects under QSL_ALT.
    EXPECT_EQ(form.Edits[8]->text(), "[TX][MYCALL] <<<{[RSTS] [NRSEND]}>>>[RX]");
    EXPECT_TRUE(form.Checks[0]->isChecked());
    EXPECT_FALSE(form.Checks[1]->isChecked());
    form.Save();
  }
  TQZIniFile written(file);
  const struct {
    const char* Section;
    const char* Key;
    const char* Value;
  } expected[] = {
      {"ContestCQMode", "MYCALL", "[TX][MYCALL] TEST[RX]"},
      {"ContestCQMode", "CQ_AND_MYCALL", "[TX]CQ [MYCALL] TEST[RX]"},
      {"ContestCQMode", "NR", "[TX][CALL] {[RSTS] [NRSEND]}[RX]"},
      {"ContestCQMode", "TU", "[TX]TU [MYCALL] TEST[RX]"},
      {"ContestCQMode", "CALL", "[TX][CALL][RX]"},
      {"ContestSPMode", "QSL", "[TX]TU <<<{[RSTS] [NRSEND]}>>>[RX]"},
      {"ContestSPMode", "MYCALL", "[TX][MYCALL][RX]"},
      {"ContestSPMode", "MYCALL_2", "[TX][MYCALL] [MYCALL][RX]"},
      {"ContestSPMode", "QSL_ALT", "[TX][MYCALL] <<<{[RSTS] [NRSEND]}>>>[RX]"},
      {"ContestSPMode", "SAVEAFTERENTER", "True"},
      {"ContestSPMode", "SAVEAFTERENTER_ALT", "False"},
  };
  for (const auto& e : expected) {
    // The fallback "missing" equals no expected value, so a key that was not written fails here.
    EXPECT_EQ(written.ReadString(e.Section, e.Key, "missing").toStdString(), e.Value) << e.Key;
  }
}

TEST(ContestIDFormTest, RowsFromTheFileAndItsAbsence)
{
  QTemporaryDir dir;
  // The message sink is shared, so it is emptied before the constructor that is to report the
  // absent file.
  TestMessages().Clear();
  {
    TContestIDForm missing(dir.path());
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("File ContestID.dat not found!"));
    EXPECT_EQ(missing.Grid()->rowCount(), 0);
  }
  // QFile::open creates no folders, so DATA must exist first.
  QDir(dir.path()).mkpath("DATA");
  QFile file(dir.filePath("DATA/ContestADIF.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Three lines make three rows: the CRLF leaves no trace, the empty line keeps its row, the outer
  // spaces are trimmed, and the final newline adds no fourth row.
  file.write("CQ-WW-CW\r\n\r\n  ARRL-DX-CW \n");
  file.close();
  TestMessages().Clear();
  TContestIDForm form(dir.path());
  EXPECT_EQ(TestMessages().Count(), 0u);
  // A fatal check, because item() returns null for a row that does not exist.
  ASSERT_EQ(form.Grid()->rowCount(), 3);
  EXPECT_EQ(form.Grid()->item(1, 0)->text(), "");  // the blank line
  EXPECT_EQ(form.Grid()->item(2, 0)->text(), "ARRL-DX-CW");
  form.Grid()->setCurrentCell(2, 0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the result can be read at once without an
  // event loop.
  QApplication::sendEvent(&form, &enter);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.ContestID(), "ARRL-DX-CW");
}

TEST(ContestIDFormTest, ShippedListHoldsTheADIFIdentifiers)
{
  TContestIDForm form(QStringLiteral(ZELQO_BUILT_PROGRAM_DIR));
  // Fatal as well, since an empty grid would give a null first item.
  ASSERT_GT(form.Grid()->rowCount(), 200);
  EXPECT_EQ(form.Grid()->item(0, 0)->text(), "070-160M-SPRINT");
  EXPECT_FALSE(form.Grid()->findItems("CQ-WW-CW", Qt::MatchExactly).isEmpty());
  // Import-only identifiers are not offered.
  EXPECT_TRUE(form.Grid()->findItems("URE-DX", Qt::MatchExactly).isEmpty());
}

}  // namespace
