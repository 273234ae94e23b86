// The contest window and its two dialogs under the offscreen platform: a
// call typed, logged with Enter and shown as DUPE when typed again; the
// guarded Ctrl+Y; the dialogs' refusals.

#include "tests/contest/ContestMainFixture.h"

#include "contest/gui/ContestMainForm.h"
#include "contest/gui/SelectContestForm.h"
#include "contest/gui/SetupContestForm.h"
#include "controls/gui/StringGridQZ.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

void PressKey(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
  QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
  QApplication::sendEvent(Target, &press);
}

class ContestMainFormTest : public TContestLogTest {
protected:
  void SetUp() override
  {
    TContestLogTest::SetUp();
    // The window runs a contest of its own on the same configuration.
    FContest.reset();
    FSession.reset();
    OpenForm(nullptr);
  }
  // A new window on the fixture's log, its main-window key handling given.
  void OpenForm(std::function<bool(const QKeyEvent&)> MainKeyDown)
  {
    FForm.reset();
    TContestFormLinks links;
    links.Log.Module = [this] { return FModule.get(); };
    links.Log.Save = [this] { return FSave.get(); };
    links.ProgramFolder = QStringLiteral(ZELQO_BUILT_PROGRAM_DIR);
    links.MainKeyDown = std::move(MainKeyDown);
    FForm = std::make_unique<TContestMainForm>(links);
    ASSERT_TRUE(FForm->Session().SetContestCfgName(QStringLiteral("ww")));
    ASSERT_TRUE(FForm->Session().OpenContest(false));
  }
  void TearDown() override
  {
    FForm.reset();
    TContestLogTest::TearDown();
  }
  std::unique_ptr<TContestMainForm> FForm;
};

TEST_F(ContestMainFormTest, TypedCallIsLoggedOnEnterAndThenShowsDupe)
{
  TContestMainForm& form = *FForm;
  EXPECT_EQ(form.windowTitle(), "Contest Window - CQ WW (CW) (ww)");
  EXPECT_EQ(form.BandBoxContest->currentText(), "10M");
  form.BandBoxContest->setCurrentText("20M");
  EXPECT_TRUE(form.SendContestNEdit->isHidden());
  EXPECT_TRUE(form.RcvN2ContestEdit->isHidden());

  EXPECT_EQ(form.MultGridMarker(0, 0), "-");
  form.CallContestEdit->setText("DL1ABC");
  EXPECT_EQ(form.ShownStatus(), quint32(ccsTwoNewMults));
  EXPECT_EQ(form.StatusPanels[0]->text(), "New Double Mult:  14 DL");
  EXPECT_EQ(form.MultsGrid->RowCount(), form.BandBoxContest->count() + 1);
  EXPECT_EQ(form.MultGridMarker(form.BandBoxContest->currentIndex(), 0), "*");
  EXPECT_EQ(form.RcvN1ContestEdit->text(), "14");
  EXPECT_EQ(form.RSTSContestEdit->text(), "599");
  form.RcvN1ContestEdit->setText("15");
  EXPECT_EQ(form.StatusPanels[0]->text(), "New Double Mult:  15 DL");

  PressKey(form.CallContestEdit, Qt::Key_Return);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  EXPECT_TRUE(form.CallContestEdit->text().isEmpty());
  EXPECT_EQ(form.Contest().QSONumber(), 2);
  TLogRecord row;
  ASSERT_TRUE(ReadLogRow(*FModule, form.Contest().LastSessionQSO(), row));
  EXPECT_EQ(row[size_t(GetFieldTagIndex("ContestMults"))].toString(), "15/DL");
  EXPECT_EQ(row[size_t(GetFieldTagIndex("ContestNrReceive"))].toString(), "15");

  form.CallContestEdit->setText("DL1ABC");
  EXPECT_EQ(form.CallContestLabel->text(), "DUPE");
  // DL is worked on 20 m but zone 14 not (zone 15 was logged): one new
  // kind there, two on the other bands.
  EXPECT_EQ(form.MultGridMarker(form.BandBoxContest->findText("20M"), 0), "+");
  EXPECT_EQ(form.MultGridMarker(form.BandBoxContest->findText("40M"), 0), "*");
  EXPECT_EQ(form.RcvN1ContestEdit->text(), "15");  // the exchange logged before
  form.CallContestEdit->setText("DL");
  EXPECT_TRUE(form.CallContestLabel->text().isEmpty());
  EXPECT_TRUE(form.StatusPanels[0]->text().isEmpty());

  // Enter with an empty received part only moves on; Shift+Enter logs.
  form.CallContestEdit->setText("F5ABC");
  form.RcvN1ContestEdit->clear();
  PressKey(form.CallContestEdit, Qt::Key_Return);
  EXPECT_EQ(form.CallContestEdit->text(), "F5ABC");
  PressKey(form.CallContestEdit, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_TRUE(form.CallContestEdit->text().isEmpty());
}

TEST_F(ContestMainFormTest, KeysOfTheMainWindowAndOfOtherWindows)
{
  TContestMainForm& form = *FForm;
  form.BandBoxContest->setCurrentText("20M");
  // Enter/Space mode keeps the space out of every edit.
  const auto typeSpace = [&] {
    form.NoteEditContest->clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(form.NoteEditContest, &press);
    return form.NoteEditContest->text();
  };
  EXPECT_EQ(typeSpace(), " ");
  form.ESModeMenu->setChecked(true);
  EXPECT_EQ(typeSpace(), "");

  // A key the main window's handling takes (the CW window's Enter) logs
  // nothing here.
  bool mainTakes = true;
  OpenForm([&](const QKeyEvent&) { return mainTakes; });
  FForm->BandBoxContest->setCurrentText("20M");
  FForm->CallContestEdit->setText("DL1ABC");
  PressKey(FForm->CallContestEdit, Qt::Key_Return);
  EXPECT_EQ(FForm->CallContestEdit->text(), "DL1ABC");

  // Keys of the CW and digital windows: F1 ... F12 and Shift+Enter are
  // taken, others not.
  mainTakes = false;
  int key = Qt::Key_A;
  EXPECT_FALSE(FForm->ContestKeyDown(key, Qt::NoModifier));
  EXPECT_EQ(key, Qt::Key_A);
  key = Qt::Key_F3;
  EXPECT_TRUE(FForm->ContestKeyDown(key, Qt::NoModifier));
  EXPECT_EQ(key, 0);
  key = Qt::Key_Return;
  EXPECT_TRUE(FForm->ContestKeyDown(key, Qt::ShiftModifier));
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(FForm->CallContestEdit->text().isEmpty());
  EXPECT_NE(FForm->Contest().LastSessionQSO(), 0);
}

TEST_F(ContestMainFormTest, CtrlYAsksAndDeletesOnlyThisWindowsQSO)
{
  TContestMainForm& form = *FForm;
  // A QSO of the log that this window did not log stays.
  ResetInsertParameters();
  SetValue(*FModule, "Call", QStringLiteral("G4ABC"));
  const qint64 foreign = FModule->ExecuteInsertLogCommand();
  PressKey(form.CallContestEdit, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("No QSO logged in this contest window"));
  TLogRecord row;
  EXPECT_TRUE(ReadLogRow(*FModule, foreign, row));

  form.BandBoxContest->setCurrentText("20M");
  form.CallContestEdit->setText("DL1ABC");
  PressKey(form.CallContestEdit, Qt::Key_Return);
  const qint64 own = form.Contest().LastSessionQSO();
  ASSERT_NE(own, 0);
  TestMessages().Clear();
  TestMessages().QueueAnswers({idCancel});
  PressKey(form.CallContestEdit, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Delete the last QSO"));
  EXPECT_TRUE(ReadLogRow(*FModule, own, row));
  TestMessages().QueueAnswers({idOK});
  PressKey(form.CallContestEdit, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_FALSE(ReadLogRow(*FModule, own, row));
  EXPECT_TRUE(ReadLogRow(*FModule, foreign, row));
}

TEST_F(ContestMainFormTest, DialogsRefuseTakenNamesAndMissingPlugin)
{
  TSelectContestForm create(true);
  EXPECT_EQ(create.ContestList()->count(), 1);  // "ww"
  create.NameEdit()->setText("ww");
  create.OKButtonClick();
  EXPECT_THAT(TestMessages().AllText().toStdString(),
              HasSubstr("This Contest name allready exists!\r\nEnter New Contest name!"));
  EXPECT_EQ(create.result(), QDialog::Rejected);
  create.NameEdit()->setText("cqww2026");
  create.OKButtonClick();
  EXPECT_EQ(create.result(), QDialog::Accepted);
  EXPECT_EQ(create.ContestName(), "cqww2026");

  TestMessages().Clear();
  TSelectContestForm open(false);
  open.ContestList()->clearSelection();
  open.OKButtonClick();
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Select Contest name!"));
  open.ContestList()->setCurrentRow(0);
  open.OKButtonClick();
  EXPECT_EQ(open.ContestName(), "ww");

  TQZIniFile setup(FDir.path() + "/Contests/cqww2026.ini");
  TSetupContestForm form(setup, ZELQO_BUILT_PROGRAM_DIR, TSetupContestForm::spContest, true);
  EXPECT_THAT(ContestPluginNames(ZELQO_BUILT_PROGRAM_DIR), testing::Contains("contest_ww_cw"));
  form.PluginList()->clearSelection();
  form.PluginList()->setCurrentItem(nullptr);
  TestMessages().Clear();
  form.SaveButtonClick();
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Select contest!"));
  EXPECT_EQ(form.result(), QDialog::Rejected);
  form.PluginList()->setCurrentItem(form.PluginList()->findItems("contest_ww_cw", Qt::MatchExactly).first());
  form.CallEdit()->setText("DL1AAA");
  form.SaveButtonClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  TQZIniFile written(FDir.path() + "/Contests/cqww2026.ini");
  EXPECT_EQ(written.ReadString("ContestSetup", "ContestDLL", ""), "contest_ww_cw");
  EXPECT_EQ(written.ReadString("StationSetup", "Call", ""), "DL1AAA");
  EXPECT_TRUE(written.ReadBool("ContestSetup", "SendLeadingZero", false));
}

}  // namespace
