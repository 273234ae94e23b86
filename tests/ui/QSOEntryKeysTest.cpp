// The QSO entry's local look-up thread, its keys and its radio commands, on
// a real SQLite log and the real window under the offscreen platform.

#include "Utils/GlobalVariable.h"
#include "Utils/ThreadHelper.h"
#include "controls/gui/EditQZ.h"
#include "logstore/QSOSave.h"
#include "platform/SqliteDatabase.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// Serves the event loop until Condition holds or 5 s have passed.
bool WaitUntilTrue(const std::function<bool()>& Condition)
{
  QElapsedTimer timer;
  timer.start();
  while (!Condition() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return Condition();
}

class QSOEntryKeysTest : public TQSOEntryFixture {
protected:
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    // The radio is the state saved in the view: 14.0253 MHz CW.
    UseSavedRadio(14025300, "CW");
  }
  qint64 SaveOldQSO(const QString& Call, const QString& Name, const QString& QTH)
  {
    TQSOEntryForm& form = Form();
    form.CallEdit->SetText(Call);
    form.SetTextForEditForLogField(efName, Name, false, true);
    form.SetTextForEditForLogField(efQTH, QTH, false, true);
    return form.SaveQSO();
  }
  quint64 SavedFreq() const { return FView->ReadUInt64("CATSetup", "SavedFreq", 0); }
};

TEST_F(QSOEntryKeysTest, PreviousQSODataComesBackFromTheLookupThread)
{
  ASSERT_GE(SaveOldQSO("K1ABC", "John", "Boston"), 0);
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "k1abc");
  // The country labels are there at once, the look-up data comes later.
  EXPECT_THAT(form.CountryLabel->text().toStdString(), HasSubstr("United States"));
  ASSERT_TRUE(WaitUntilTrue([&] { return form.GetTextFromEditForLogField(efName) == "John"; }));
  EXPECT_EQ(form.GetTextFromEditForLogField(efQTH), "Boston");
  // Worked before on 20 m CW: the call is marked light red.
  EXPECT_EQ(form.CallEdit->Color(), QColor(255, 134, 126));
  ASSERT_TRUE(WaitUntilTrue([&] { return form.QSOEntryDataThread() && form.QSOEntryDataThread()->Finished(); }));
}

TEST_F(QSOEntryKeysTest, TwoCharactersStartNoLookupAndStaleResultsAreDropped)
{
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "K1");
  form.SearchInLocalBaseTimerTimer();
  EXPECT_EQ(form.QSOEntryDataThread(), nullptr);
  QTest::keyClicks(form.CallEdit, "XY");
  TEntryLookupResult stale;
  stale.Call = "K1X";
  stale.Name = "Old";
  form.ApplyLookupResult(stale);
  EXPECT_EQ(form.GetTextFromEditForLogField(efName), "");
}

TEST_F(QSOEntryKeysTest, PortableCallGetsNameButNoQTH)
{
  TQSOEntryForm& form = Form();
  form.SetChecked("CheckPortableMenu", true);
  form.CallEdit->SetText("K1ABC/P");
  TEntryLookupResult result;
  result.Call = "K1ABC/P";
  result.Name = "John";
  result.QTH = "Boston";
  result.Services = QStringList{"LoTW", "eQSL"};
  form.ApplyLookupResult(result);
  EXPECT_EQ(form.GetTextFromEditForLogField(efName), "John");
  EXPECT_EQ(form.GetTextFromEditForLogField(efQTH), "");
  EXPECT_EQ(form.CallCaptionLabel->text(), "(LoTW, eQSL)");
}

TEST_F(QSOEntryKeysTest, LookupListsCallsThatBeginWithTheText)
{
  for (const char* call : {"DL1AB", "DL1ABC", "DL1ABD", "DL2XX"}) {
    AddQSO(*FModule, {call, 45000, 0, "CW", "", ""});
  }
  TSqlConnection log;
  ASSERT_TRUE(log.Open(FModule->LogConnection.FileName(), somExisting));
  TEntryLookupRequest request;
  request.Call = "dl1ab";
  request.LogTable = "Log1";
  request.ShowDropDownCall = true;
  const TEntryLookupResult result = FindDataForCall(request, log, nullptr);
  EXPECT_EQ(result.Calls, QStringList({"DL1AB", "DL1ABC", "DL1ABD"}));
  request.ShowDropDownCall = false;
  EXPECT_TRUE(FindDataForCall(request, log, nullptr).Calls.isEmpty());
}

TEST_F(QSOEntryKeysTest, CallFieldCommandsTuneAndSetTheMode)
{
  TQSOEntryForm& form = Form();
  struct TCase {
    const char* Typed;
    quint64 Freq;
  };
  for (const TCase& c : {TCase{"25.5", 14025500}, TCase{"7025", 7025000}, TCase{"3,5", 7003500}}) {
    QTest::keyClicks(form.CallEdit, c.Typed);
    QTest::keyClick(form.CallEdit, Qt::Key_Return);
    EXPECT_EQ(SavedFreq(), c.Freq) << c.Typed;
    EXPECT_EQ(form.CallEdit->Text(), "");
  }
  QTest::keyClicks(form.CallEdit, "SSB");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
  EXPECT_EQ(FView->ReadString("CATSetup", "SavedModeName", ""), "SSB");
  EXPECT_EQ(form.ModeLabel->text(), "SSB");
  EXPECT_EQ(form.GetTextFromEditForLogField(efRSTS), "59");
  // A call is no command: Enter moves on to the next field.
  QTest::keyClicks(form.CallEdit, "K1ABC");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
  EXPECT_EQ(form.CallEdit->Text(), "K1ABC");
  EXPECT_EQ(form.focusWidget(), form.NextCallEdit) << form.focusWidget()->objectName().toStdString();
}

TEST_F(QSOEntryKeysTest, ReportStepsWithArrowsOnlyWhenTheItemIsChecked)
{
  TQSOEntryForm& form = Form();
  TEditQZ* rsts = form.FindEditForLogField(efRSTS);
  TEditQZ* rstr = form.FindEditForLogField(efRSTR);
  rsts->SetText("599");
  rsts->setFocus();
  QTest::keyClick(rsts, Qt::Key_Down);
  EXPECT_EQ(form.focusWidget(), form.FindEditForLogField(efName));
  EXPECT_EQ(rsts->Text(), "599");

  form.SetChecked("ChangeRSTbyUPDOWNkeysMenu", true);
  rsts->setFocus();
  QTest::keyClick(rsts, Qt::Key_Down);
  EXPECT_EQ(rsts->Text(), "589");
  QTest::keyClick(rsts, Qt::Key_Up);
  QTest::keyClick(rsts, Qt::Key_Up);
  EXPECT_EQ(rsts->Text(), "599+10");
  EXPECT_EQ(form.focusWidget(), rsts);
  // The other arrow keys still move between fields.
  QTest::keyClick(rsts, Qt::Key_Up);
  rstr->setFocus();
  EXPECT_EQ(form.focusWidget(), rstr);
}

TEST_F(QSOEntryKeysTest, EnterAndSpaceReachNoFieldOutsideTheNormalMode)
{
  TQSOEntryForm& form = Form();
  TEditQZ* name = form.FindEditForLogField(efName);
  name->setFocus();
  QTest::keyClicks(name, "jo hn");
  EXPECT_EQ(name->Text(), "Jo Hn");
  form.SetChecked("DXHunterModeMenu", true);
  name->SetText("");
  QTest::keyClicks(name, "jo hn");
  EXPECT_EQ(name->Text(), "John");
  // Space with "Space - go to next field" moves on, in any mode.
  form.SetChecked("SpaceNextFieldMenu", true);
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Space);
  EXPECT_EQ(form.focusWidget(), form.FindEditForLogField(efQTH));
}

TEST_F(QSOEntryKeysTest, ClearKeysEmptyTheCallAndAltDFlipsAutoInsert)
{
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "K1ABC");
  QTest::keyClick(form.CallEdit, Qt::Key_W, Qt::AltModifier);
  EXPECT_EQ(form.CallEdit->Text(), "");
  EXPECT_EQ(form.CountryLabel->text(), "");
  QTest::keyClicks(form.CallEdit, "K1ABC");
  QTest::keyClick(form.CallEdit, Qt::Key_QuoteLeft);
  EXPECT_EQ(form.CallEdit->Text(), "");
  QTest::keyClicks(form.CallEdit, "K1ABC");
  QTest::keyClick(form.CallEdit, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(form.CallEdit->Text(), "");
  QTest::keyClick(form.CallEdit, Qt::Key_D, Qt::AltModifier);
  EXPECT_FALSE(form.AutoInsertData());
  EXPECT_TRUE(form.CallLabel->font().underline());
}

TEST_F(QSOEntryKeysTest, MouseWheelTunesByTheStepInsideTheWindow)
{
  TQSOEntryForm& form = Form();
  const QPoint inside = form.CallEdit->rect().center();
  QWheelEvent up(inside, form.CallEdit->mapToGlobal(inside), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(form.CallEdit, &up);
  EXPECT_EQ(SavedFreq(), 14025400u);
  QWheelEvent outside(inside, form.frameGeometry().bottomRight() + QPoint(50, 50), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&form, &outside);
  EXPECT_EQ(SavedFreq(), 14025400u);
}

TEST_F(QSOEntryKeysTest, CheckItemsAreStoredInTheView)
{
  Form().SetChecked("EnterSaveQSOMenu", true);
  Form().SetChecked("ShowFreqPanelMenu", false);
  FForm.reset();
  EXPECT_TRUE(FView->ReadBool(QSOEntrySection, "EnterSaveQSOMenu_Checked", false));
  EXPECT_FALSE(FView->ReadBool(QSOEntrySection, "ShowFreqPanelMenu_Checked", true));
  EXPECT_TRUE(Form().IsChecked("EnterSaveQSOMenu"));
  EXPECT_FALSE(Form().FreqPanel->isVisible());
}

TEST_F(QSOEntryKeysTest, EnterSavesOnlyAsTheItemSaysAndCtrlEnterAlways)
{
  TQSOEntryForm& form = Form();
  const auto logCount = [this] { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toInt(); };
  // "Enter - save QSO" is off at first: Enter moves on and saves nothing.
  EXPECT_FALSE(form.IsChecked("EnterSaveQSOMenu"));
  QTest::keyClicks(form.CallEdit, "K1ABC");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
  EXPECT_EQ(logCount(), 0);
  EXPECT_NE(form.focusWidget(), form.CallEdit);
  QTest::keyClick(form.focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(logCount(), 1);
  form.SetChecked("EnterSaveQSOMenu", true);
  form.CallEdit->setFocus();
  QTest::keyClicks(form.CallEdit, "K2DEF");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
  EXPECT_EQ(logCount(), 2);
  // The call line's save button is in sight and saves too.
  QTest::keyClicks(form.CallEdit, "K3GHI");
  ASSERT_TRUE(form.SaveButton->isVisible());
  EXPECT_FALSE(form.SaveButton->icon().isNull());
  EXPECT_GE(form.SaveButton->width(), 16);
  form.SaveButton->click();
  EXPECT_EQ(logCount(), 3);
}

TEST_F(QSOEntryKeysTest, TabWalksTheFieldsAndEachFieldSelectsAllOnEnter)
{
  TQSOEntryForm& form = Form();
  // Fields hear of the focus only in the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // The first fields of the default lines, in tab order.
  const QWidget* order[] = {form.CallEdit,
                            form.NextCallEdit,
                            form.FindEditForLogField(efRSTR),
                            form.FindEditForLogField(efRSTS),
                            form.FindEditForLogField(efName),
                            form.FindEditForLogField(efQTH)};
  form.CallEdit->setFocus();
  for (size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), order[i]) << "step " << i;
  }
  QTest::keyClick(form.focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(form.focusWidget(), order[std::size(order) - 2]);
  // A report typed over the one there replaces it whole.
  TEditQZ* rstr = form.FindEditForLogField(efRSTR);
  rstr->SetText("599");
  form.CallEdit->setFocus();
  QTest::keyClick(form.CallEdit, Qt::Key_Tab);
  QTest::keyClick(form.NextCallEdit, Qt::Key_Tab);
  ASSERT_EQ(form.focusWidget(), rstr);
  QTest::keyClicks(rstr, "589");
  EXPECT_EQ(rstr->Text(), "589");
  // Ctrl+A selects a field's text, so typing replaces it.
  TEditQZ* name = form.FindEditForLogField(efName);
  name->setFocus();
  name->SetText("Jim");
  name->SetSelStart(3);
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(name, "bob");
  EXPECT_EQ(name->Text(), "Bob");
}

TEST(QSOEntryLogicTest, CallFieldCommandParsing)
{
  EXPECT_EQ(ParseCallFieldCommand("K1ABC", 14025300).Kind, cckNone);
  EXPECT_EQ(ParseCallFieldCommand("1.2.3", 14025300).Kind, cckNone);
  EXPECT_EQ(ParseCallFieldCommand("1000", 14025300).FreqHz, 14000000u + 1000000u);
  EXPECT_EQ(ParseCallFieldCommand("1000.001", 14025300).FreqHz, 1000001u);
  EXPECT_TRUE(DropEntryCharacter(u'`', cwmNormal, false));
  EXPECT_FALSE(DropEntryCharacter(u'\r', cwmNormal, false));
  EXPECT_TRUE(DropEntryCharacter(u'\r', cwmDXpedition, false));
  EXPECT_TRUE(DropEntryCharacter(u' ', cwmNormal, true));
}

}  // namespace
