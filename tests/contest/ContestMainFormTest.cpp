// The contest window and its two dialogs under the offscreen platform: a
// call typed, logged with Enter and shown as DUPE when typed again; the
// partial-call window following the call; the label's word for a text that
// is no call and for a refused exchange; the guarded Ctrl+Y; the dialogs'
// refusals; the options kept with the view, the grab-focus interval, the
// function buttons' mouse, hints and macro editor, and the speed box.

#include "tests/contest/ContestMainFixture.h"
#include "tests/refdata/FixedMasterDatSources.h"

#include "contest/gui/ContestMainForm.h"
#include "contest/gui/SelectContestForm.h"
#include "contest/gui/SetupContestForm.h"
#include "controls/gui/StringGridQZ.h"
#include "platform/MessageSink.h"
#include "platform/SqliteDatabase.h"
#include "refdata/MasterDat.h"
#include "refdata/gui/MasterDatForm.h"
#include "station/MacroSettings.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QFile>
#include <QGraphicsEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include "controls/gui/ColorButtonQZ.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

void PressKey(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
  QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
  QApplication::sendEvent(Target, &press);
}

// The CW window notes what it is sent; no voice or digital window is open.
class TCWMacroSink : public TContestMacroSinks {
public:
  void SendCW(const QString& Text) override { Sent << Text; }
  bool PlayVoice(const QString&) override { return false; }
  bool SendDigital(const QString&) override { return false; }

  QStringList Sent;
};

// The program around the window: no radio, no CW window; the main window's
// key handling takes what FMainTakes says, and the value dialog answers
// FAnswer with FResult, noting what it was asked.
class TFakeContestWindow : public TContestWindowPeer {
public:
  bool ActiveRadio(TContestQSO&) override { return false; }
  QString ModeGroup() override { return QStringLiteral("CW"); }
  int CWSpeed() override { return FCWSpeed; }
  bool SpeedKnobInUse() override { return FKnob; }
  TContestMacroSinks& MacroSinks() override { return FSinks; }
  TQZIniFile* CWMacroFile() override { return nullptr; }
  int InputValue(const QString& Caption, const QString& Info, double Value, double Min, double Max, double Step,
                 double& Result) override
  {
    FAsked << QString("%1/%2 %3 [%4..%5 by %6]").arg(Caption, Info).arg(Value).arg(Min).arg(Max).arg(Step);
    Result = FResult;
    return FAnswer;
  }
  bool NewLogDatabase() override { return true; }
  bool MainKeyDown(const QKeyEvent&) override { return FMainTakes; }
  void InstallKeyFilter(QWidget*, int) override {}

  bool FMainTakes = false;
  int FCWSpeed = 0;
  bool FKnob = false;
  TCWMacroSink FSinks;
  int FAnswer = idCancel;
  double FResult = 0;
  QStringList FAsked;
};

class ContestMainFormTest : public TContestLogTest {
protected:
  void SetUp() override
  {
    TContestLogTest::SetUp();
    // The window runs a contest of its own on the same configuration.
    FContest.reset();
    FSession.reset();
    OpenForm();
    // The application keeps the modifiers of the last key event: a Shift+Enter
    // of an earlier test would hold Shift down for this one.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier);
    QApplication::sendEvent(FForm.get(), &plain);
  }
  // A new window on the fixture's log and the fake program.
  void OpenForm()
  {
    FForm.reset();
    FForm = std::make_unique<TContestMainForm>(FLog, FPeer, QStringLiteral(ZELQO_BUILT_PROGRAM_DIR));
    ASSERT_TRUE(FForm->Session().SetContestCfgName(QStringLiteral("ww")));
    ASSERT_TRUE(FForm->Session().OpenContest(false));
  }
  void TearDown() override
  {
    FForm.reset();
    SetViewIniFile(nullptr);
    FView.reset();
    TContestLogTest::TearDown();
  }
  // A view settings file for the windows opened from now on.
  TQZIniFile& UseView()
  {
    FView = std::make_unique<TQZIniFile>(FDir.path() + "/view.ini");
    SetViewIniFile(FView.get());
    return *FView;
  }
  TFakeContestWindow FPeer;
  std::unique_ptr<TContestMainForm> FForm;
  std::unique_ptr<TQZIniFile> FView;
};

using TGrabs = QList<std::pair<bool, int>>;

// The grab-focus changes the window announced.
TGrabs GrabsOf(const QSignalSpy& Spy)
{
  TGrabs grabs;
  for (const QList<QVariant>& arguments : Spy) {
    grabs << std::pair(arguments[0].toBool(), arguments[1].toInt());
  }
  return grabs;
}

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

// The partial-call window over the real MASTER.SCP lists for a call typed
// in the contest window what it lists for the QSO entry, and empties when
// the call is shortened below three characters.
TEST_F(ContestMainFormTest, PartialCallWindowFollowsTheCallEdit)
{
  const QString file = FDir.path() + QStringLiteral("/MasterDat.mdb");
  ASSERT_TRUE(QFile::copy(TestProgramFolder() + QStringLiteral("/DATA/MasterDat.mdb"), file));
  {
    TSqlConnection master;
    ASSERT_TRUE(master.Open(file, somExisting));
    ClearMasterDat(master);
    bool ok = false;
    EXPECT_EQ(
        ImportMasterDatFile(master, TestDataFile(QStringLiteral("partialcalls/MASTER.SCP")), nullptr, nullptr, &ok),
        85456);
    ASSERT_TRUE(ok);
  }
  const TMasterDatSources sources{file, QString(), QString()};
  const TFixedMasterDatSources peer(sources);
  const QStringList forEntry = FindInMasterDat(sources, QStringLiteral("W3L"));
  ASSERT_EQ(forEntry.size(), cMasterDatMaxEntries);

  TContestMasterDatForm partial(&peer);
  partial.show();
  TContestMainForm& form = *FForm;
  form.BandBoxContest->setCurrentText("20M");
  form.CallContestEdit->setText("w3l");
  const auto shown = [&partial] {
    QStringList calls;
    for (const TCallsArrayEntry& entry : partial.CallsArray) {
      calls << entry.S;
    }
    return calls;
  };
  EXPECT_TRUE(WaitForCondition(10000, [&] { return shown() == forEntry; })) << shown().join(' ').toStdString();
  form.CallContestEdit->setText("w3");
  EXPECT_TRUE(WaitForCondition(10000, [&] { return shown().isEmpty(); })) << shown().join(' ').toStdString();
}

// Every call shape the ITU series allow gets its status and exchange; a
// text that is no call says so, and a band the contest lacks says that.
TEST_F(ContestMainFormTest, TheLabelSaysWhatIsWrong)
{
  TContestMainForm& form = *FForm;
  form.BandBoxContest->setCurrentText("20M");
  for (const char* call : {"HB9YOTA", "EF8WRTC", "K1A", "4X75A"}) {
    form.CallContestEdit->setText(QString::fromLatin1(call));
    EXPECT_NE(form.ShownStatus(), quint32(ccsErrorBandMode)) << call;
    EXPECT_TRUE(form.CallContestLabel->text().isEmpty()) << call;
    EXPECT_FALSE(form.RcvN1ContestEdit->text().isEmpty()) << call;
  }
  form.CallContestEdit->setText("K1ABCDE");
  EXPECT_EQ(form.ShownStatus(), quint32(ccsErrorBandMode));
  EXPECT_EQ(form.CallContestLabel->text(), "Error Call");
  form.BandBoxContest->setCurrentIndex(-1);
  form.CallContestEdit->setText("DL1ABC");
  EXPECT_EQ(form.CallContestLabel->text(), "Error Band/Mode");
}

// A call typed into the zone field is refused with a word beside the call
// and never logged; a CQ zone is.
TEST_F(ContestMainFormTest, AReceivedZoneThatIsNoZoneIsRefused)
{
  TContestMainForm& form = *FForm;
  form.BandBoxContest->setCurrentText("20M");
  form.CallContestEdit->setText("PY2TEST");
  EXPECT_EQ(form.RcvN1ContestEdit->text(), "11");
  form.RcvN1ContestEdit->setText("K1ABC");
  EXPECT_EQ(form.CallContestLabel->text(), "Error WAZ");
  EXPECT_EQ(form.StatusPanels[0]->text(), "New Mult:  PY");
  PressKey(form.CallContestEdit, Qt::Key_Return);
  PressKey(form.CallContestEdit, Qt::Key_Return, Qt::ShiftModifier);
  form.AppendQSOInLog();
  EXPECT_EQ(form.Contest().LastSessionQSO(), 0);
  EXPECT_EQ(form.CallContestEdit->text(), "PY2TEST");
  EXPECT_EQ(form.CallContestLabel->text(), "Error WAZ");
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();

  form.RcvN1ContestEdit->setText("41");
  EXPECT_EQ(form.CallContestLabel->text(), "Error WAZ");
  form.RcvN1ContestEdit->setText("11");
  EXPECT_TRUE(form.CallContestLabel->text().isEmpty());
  PressKey(form.CallContestEdit, Qt::Key_Return);
  TLogRecord row;
  ASSERT_TRUE(ReadLogRow(*FModule, form.Contest().LastSessionQSO(), row));
  EXPECT_EQ(row[size_t(GetFieldTagIndex("ContestMults"))].toString(), "11/PY");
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
  FPeer.FMainTakes = true;
  OpenForm();
  FForm->BandBoxContest->setCurrentText("20M");
  FForm->CallContestEdit->setText("DL1ABC");
  PressKey(FForm->CallContestEdit, Qt::Key_Return);
  EXPECT_EQ(FForm->CallContestEdit->text(), "DL1ABC");

  // Keys of the CW and digital windows: F1 ... F12 and Shift+Enter are
  // taken, others not.
  FPeer.FMainTakes = false;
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

TEST_F(ContestMainFormTest, OptionsAreRestoredAndSavedWithTheView)
{
  FForm.reset();
  TQZIniFile& view = UseView();
  const QString section = "ContestMain";
  view.WriteBool(section, "GrabFocusMenu_Checked", true);
  view.WriteBool(section, "ShadowFieldsMenu_Checked", true);
  view.WriteBool(section, "RSTSVisibleMenu_Checked", false);
  view.WriteBool(section, "AutoClearCallFieldMenu_Checked", true);
  view.WriteInteger("ContestMainForm", "GrabFocusTimeout_Value", 250);
  OpenForm();
  TContestMainForm& form = *FForm;
  QSignalSpy grabs(&form, &TContestMainForm::GrabFocusChanged);
  EXPECT_TRUE(form.AutoClearCallFieldMenu->isChecked());
  EXPECT_FALSE(form.ESModeMenu->isChecked());
  // Sent report hidden with its label, received report shown.
  EXPECT_TRUE(form.RSTSContestEdit->isHidden());
  EXPECT_FALSE(form.RSTRContestEdit->isHidden());
  form.RSTRVisibleMenu->setChecked(false);
  EXPECT_TRUE(form.RSTRContestEdit->isHidden());
  // The saved grab focus is switched on with the window, with its interval.
  EXPECT_EQ(grabs.count(), 0);
  form.show();
  EXPECT_EQ(GrabsOf(grabs), (TGrabs{{true, 250}}));
  // Every inactive edit shades, 48 darker in each channel; none once the
  // option is off.
  const auto centre = [&] {
    return form.grab().toImage().pixelColor(form.NoteEditContest->geometry().center() + form.centralWidget()->pos());
  };
  EXPECT_TRUE(form.NoteEditContest->graphicsEffect()->isEnabled());
  EXPECT_TRUE(form.RcvN2ContestEdit->graphicsEffect()->isEnabled());
  const QColor shaded = centre();
  form.ShadowFieldsMenu->setChecked(false);
  EXPECT_FALSE(form.NoteEditContest->graphicsEffect()->isEnabled());
  const QColor plain = centre();
  EXPECT_EQ(plain.red() - shaded.red(), 48) << plain.name().toStdString() << " " << shaded.name().toStdString();
  EXPECT_EQ(plain.blue() - shaded.blue(), 48);

  form.ESModeMenu->setChecked(true);
  form.ShowButtonHintMenu->setChecked(true);
  FForm.reset();
  const std::pair<const char*, bool> saved[] = {{"GrabFocusMenu", true},          {"ShadowFieldsMenu", false},
                                                {"RSTRVisibleMenu", false},       {"RSTSVisibleMenu", false},
                                                {"ShowButtonHintMenu", true},     {"ESModeMenu", true},
                                                {"AutoClearCallFieldMenu", true}, {"AutoInsertCallToSpotMenu", false}};
  for (const auto& [item, checked] : saved) {
    const QString key = QLatin1String(item) + "_Checked";
    EXPECT_EQ(view.ReadBool(section, key, !checked), checked) << item;
  }
}

TEST_F(ContestMainFormTest, GrabFocusAsksForTheIntervalAndCancelUnchecks)
{
  TQZIniFile& view = UseView();
  FPeer.FResult = 500;
  OpenForm();
  TContestMainForm& form = *FForm;
  QSignalSpy grabs(&form, &TContestMainForm::GrabFocusChanged);

  form.GrabFocusMenu->trigger();
  EXPECT_EQ(FPeer.FAsked, QStringList({"Grab focus timer/Interval 100 [100..3000 by 10]"}));
  EXPECT_FALSE(form.GrabFocusMenu->isChecked());
  EXPECT_EQ(grabs.count(), 0);

  FPeer.FAnswer = idOK;
  form.GrabFocusMenu->trigger();
  EXPECT_TRUE(form.GrabFocusMenu->isChecked());
  EXPECT_EQ(view.ReadInteger("ContestMainForm", "GrabFocusTimeout_Value", 0), 500);
  form.GrabFocusMenu->trigger();
  EXPECT_EQ(GrabsOf(grabs), (TGrabs{{true, 500}, {false, 500}}));
  EXPECT_EQ(FPeer.FAsked.size(), 2);
}

TEST_F(ContestMainFormTest, SendSpotAndHeadingClicksRunMainHotKeys)
{
  QSignalSpy run(FForm.get(), &TContestMainForm::MainHotKeyChosen);
  FForm->SendSpotMenuClick();
  QLabel* heading = FForm->StatusPanels[1];
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), heading->mapToGlobal(QPointF(1, 1)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(heading, &press);
  }
  // Send spot via Telnet, rotor short path, rotor long path.
  QList<int> ids;
  for (const QList<QVariant>& arguments : run) {
    ids << arguments[0].toInt();
  }
  EXPECT_EQ(ids, QList<int>({81, 40, 41}));
}

TEST_F(ContestMainFormTest, FunctionButtonsSendShowHintsAndOpenTheEditor)
{
  QDir().mkpath(FDir.path() + "/INI");
  {
    TQZIniFile macros(FDir.path() + "/INI/ContestMacros.ini");
    WriteMacroText(&macros, "CWMacros", "F3", {"[TX]TEST[RX]"}, 0);
    WriteMacroCaption(&macros, "CWMacros", "F3", "CQ", 0);
    macros.SaveAnyWay();
  }
  const QStringList& sent = FPeer.FSinks.Sent;
  OpenForm();
  TContestMainForm& form = *FForm;
  form.show();
  TColorButtonQZ* f3 = form.ContestButtons[2];
  EXPECT_EQ(f3->text(), "CQ");
  EXPECT_EQ(form.ButtonMacroText(3), "[TX]TEST[RX]");

  // Left press sends, right press does not; the middle press sends too.
  const auto mouse = [&](QEvent::Type Type, Qt::MouseButton Button) {
    QMouseEvent event(Type, QPointF(5, 5), f3->mapToGlobal(QPointF(5, 5)), Button, Button, Qt::NoModifier);
    QApplication::sendEvent(f3, &event);
  };
  mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
  mouse(QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(sent, QStringList({"[TX]TEST[RX]"}));

  // Releasing the right or middle button opens the editor, titled by mode
  // group and CQ mode.
  QStringList titles;
  const auto releaseAndClose = [&](Qt::MouseButton Button) {
    QTimer::singleShot(0, [&] {
      if (QWidget* editor = QApplication::activeModalWidget()) {
        titles << editor->windowTitle();
        editor->close();
      }
    });
    mouse(QEvent::MouseButtonRelease, Button);
  };
  releaseAndClose(Qt::RightButton);
  form.CQModeContestButtonClick();
  mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
  releaseAndClose(Qt::MiddleButton);
  EXPECT_EQ(titles, QStringList({"CW Macros", "CW Macros (CQ mode)"}));
  // The CQ section has no F3 macro: an empty text goes out.
  EXPECT_EQ(sent, QStringList({"[TX]TEST[RX]", ""}));
  form.CQModeContestButtonClick();

  // The hint shows the macro text only while "Show button hint" is checked.
  const auto hint = [&] {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), f3->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f3, &event);
    return QToolTip::text();
  };
  EXPECT_TRUE(hint().isEmpty());
  form.ShowButtonHintMenu->setChecked(true);
  EXPECT_THAT(hint().toStdString(), HasSubstr("[TX]TEST[RX]"));
}

TEST_F(ContestMainFormTest, SpeedBoxFollowsAndSetsTheCWWindow)
{
  FPeer.FCWSpeed = 120;
  OpenForm();
  TContestMainForm& form = *FForm;
  QSignalSpy chosen(&form, &TContestMainForm::CWSpeedChosen);
  form.show();
  EXPECT_EQ(form.ContestSpeedEdit->value(), 120);
  EXPECT_EQ(form.ContestSpeedEdit->toolTip(), "Speed cpm");
  EXPECT_TRUE(form.ContestSpeedEdit->isEnabled());
  EXPECT_EQ(chosen.count(), 0);
  form.ContestSpeedEdit->setValue(150);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toInt(), 150);
  // A speed the CW window reports is shown, not sent back.
  form.ShowCWSpeed(180);
  EXPECT_EQ(form.ContestSpeedEdit->value(), 180);
  EXPECT_EQ(chosen.count(), 1);

  // A WinKeyer's speed knob rules: the box is greyed.
  FPeer.FKnob = true;
  OpenForm();
  FForm->show();
  EXPECT_FALSE(FForm->ContestSpeedEdit->isEnabled());
}

}  // namespace
