// The CW window under the offscreen platform, and the one-key operating
// styles over recorded sends, saves and focus changes.

#include "station/gui/CWForm.h"
#include "station/gui/EditCWModesForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/WidgetProperties.h"
#include "controls/gui/EditQZ.h"
#include "station/CWModes.h"
#include "station/Hamlib.h"
#include "station/Macros.h"
#include "station/MainFormRadio.h"
#include "station/Trx.h"
#include "tests/station/CWFakes.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// Fixture for the window without a radio: what the window asks of the program goes to the fake
// Peer. Peer holds a plain pointer to MacroFile, so a macro that a test writes after the window
// was built is still found when its key is used.
class CWFormTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    MacroFile = std::make_unique<TQZIniFile>(DataDir.path() + QStringLiteral("/INI/CWMachine.ini"));
    Peer.MacroContext.AnyFile = MacroFile.get();
    Form = std::make_unique<TCWForm>(Peer);
  }
  void TearDown() override
  {
    Form.reset();
    RadioTest::TearDown();
  }
  void SetAutoSend(bool On)
  {
    // Without the threshold question the checking would ask.
    const QSignalBlocker quiet(Form->AutoSendMenu);
    Form->AutoSendMenu->setChecked(On);
  }

  std::unique_ptr<TQZIniFile> MacroFile;
  TFakeCWFormPeer Peer;
  std::unique_ptr<TCWForm> Form;
};

// The CW window keying a Hamlib radio through a real rigctld, whose trace
// shows each "b" command's text. "CW via Hamlib" saved while the program
// runs takes effect when the radio takes its settings again: the caption
// says so, the texts queued before reach rigctld resolved and apart, and so
// do later ones.
class CWViaHamlibTest : public RadioTest {
protected:
  // The back-end file is written before the radio pair is created and restored, because that is
  // when the radio takes its settings. CW via Hamlib starts switched off, so that a test can
  // switch it on while the radio is running.
  void SetUp() override
  {
    RadioTest::SetUp();
    Port = FreeTcpPort();
    TraceFile = DataDir.path() + QStringLiteral("/rigctld.trace");
    // exec replaces the shell with rigctld, so Kill in TearDown ends rigctld itself and not a
    // shell that would leave it running. The trace comes on standard error, which the redirection
    // puts into TraceFile.
    ASSERT_TRUE(Rigctld.Start(
        QStringLiteral("/bin/sh"),
        {"-c", QStringLiteral("exec rigctld -m 1 -T 127.0.0.1 -t %1 -P RIG -vvvvv 2>'%2'").arg(Port).arg(TraceFile)},
        false));
    View->WriteInteger("CATSetup", "CATType", ctHamlib);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    SetCWViaHamlib(false);
    MacroFile = std::make_unique<TQZIniFile>(DataDir.path() + QStringLiteral("/INI/CWMachine.ini"));
    MacroFile->WriteString(QStringLiteral("CWMacros"), QStringLiteral("F1"), QStringLiteral("CQ TEST [MYCALL]"));
    Peer.MacroContext.AnyFile = MacroFile.get();
    // [MYCALL] in the F1 macro is resolved from this global, which gives CQ TEST DL1ABC. The
    // global outlives the test, so TearDown puts a fresh TMyData back.
    MyData.FCallsign = QStringLiteral("DL1ABC");
    Radio = std::make_unique<TMainFormRadio>();
    Radio->CreateTrx();
    Radio->RestoreTrx(true);
    Form = std::make_unique<TCWForm>(Peer);
    Form->show();
  }
  void TearDown() override
  {
    // Taken down from the user to the used: the window, then the radio pair with its link, and
    // rigctld last, so that the radio closes while its peer is still there.
    Form.reset();
    Radio->FreeTrx();
    Radio.reset();
    MyData = TMyData();
    Rigctld.Kill();
    RadioTest::TearDown();
  }
  // As the radio's set-up dialog saves it.
  void SetCWViaHamlib(bool On)
  {
    // The whole set-up is written on each call with On as the only difference, so a running radio
    // that reads the file again keeps its address and port.
    auto backEnd = BackEndFile("Hamlib");
    backEnd->WriteBool("RIGSetup", "NetworkRadio", true);
    backEnd->WriteString("RIGSetup", "NetAddress", "127.0.0.1");
    backEnd->WriteInteger("RIGSetup", "NetPort", Port);
    backEnd->WriteInteger("RIGSetup", "StatusCommandPollInterval", 20);
    backEnd->WriteInteger("RIGSetup", "SetCommandPollInterval", 0);
    backEnd->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
    backEnd->WriteBool("RIGSetup", "CWviaHamlib", On);
  }
  // The texts of the "b" commands rigctld has traced so far.
  QStringList MorseSent() const
  {
    QFile file(TraceFile);
    // A trace that cannot be opened yet counts as nothing sent, so a caller waiting for a text
    // goes on waiting.
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    QStringList texts;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.startsWith("rigctl(d): b ")) {
        // Split at the apostrophes, field 3 is the content of the second quoted argument: in b 'x'
        // 'CQ TEST' the fields are the prefix, x, a blank and CQ TEST. A text with an apostrophe
        // of its own would come back cut short.
        texts << QString::fromUtf8(line).section(QLatin1Char('\''), 3, 3).trimmed();
      }
    }
    return texts;
  }

  quint16 Port = 0;
  QString TraceFile;
  TChildProcess Rigctld;
  std::unique_ptr<TQZIniFile> MacroFile;
  std::unique_ptr<TMainFormRadio> Radio;
  TFakeCWFormPeer Peer;
  std::unique_ptr<TCWForm> Form;
};

TEST_F(CWViaHamlibTest, TheSettingTakesEffectWhenSavedAndEveryTextIsSentResolved)
{
  TTrxData& radio = *Trx()->Active();
  ASSERT_TRUE(WaitForCondition(10000, [&] { return radio.CATLink() == clkUp; }));
  EXPECT_EQ(Form->Caption(), QStringLiteral("CW not set!"));
  // F1 is clicked twice while no keying is set up, so both texts wait in the window. They later go
  // out as one command with a blank between them.
  Form->FunctionKeyClick(0);
  Form->FunctionKeyClick(0);

  SetCWViaHamlib(true);
  // ReInitCAT makes radio 1 take the saved file, and CWView comes before the caption is read. The
  // link is then waited for again, since the text travels over it.
  Radio->ReInitCAT(1, true);
  Form->CWView();
  EXPECT_EQ(Form->Caption(), QStringLiteral("CW: Hamlib"));
  ASSERT_TRUE(WaitForCondition(10000, [&] { return radio.CATLink() == clkUp; }));
  Form->SetTxOn(true);
  ASSERT_TRUE(WaitForCondition(10000, [this] { return !MorseSent().isEmpty(); }));
  EXPECT_EQ(MorseSent(), QStringList{"CQ TEST DL1ABC CQ TEST DL1ABC"});

  // A click after the first texts have gone must give a command of its own. The list grows to 2
  // and its last entry holds the text once, so nothing sent earlier is repeated.
  Form->FunctionKeyClick(0);
  Form->SetTxOn(true);
  ASSERT_TRUE(WaitForCondition(10000, [this] { return MorseSent().size() == 2; }));
  EXPECT_EQ(MorseSent().last(), QStringLiteral("CQ TEST DL1ABC"));
}

// F1 ... F12 go to the contest window while it takes them, Esc asks for
// the call field, other keys reach the main window's key handler; the speed
// shown and the wheel are told to the windows above.
TEST_F(CWFormTest, KeysSpeedAndWheelReachTheWindowsAbove)
{
  QSignalSpy focus(Form.get(), &TCWForm::FocusCallAsked);
  QSignalSpy speed(Form.get(), &TCWForm::SpeedShown);
  QSignalSpy wheel(Form.get(), &TCWForm::WheelTurned);
  const auto press = [this](int Key) {
    QKeyEvent event(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &event);
  };
  Peer.ContestTakesKeys = true;
  press(Qt::Key_F2);
  EXPECT_EQ(Peer.Log, QStringList{QStringLiteral("contest key %1").arg(int(Qt::Key_F2))});
  press(Qt::Key_Escape);
  EXPECT_EQ(focus.count(), 1);
  press(Qt::Key_Q);
  EXPECT_EQ(Peer.MainKeys, QList<int>{Qt::Key_Q});

  Form->SetSpeedQuietly(120);
  ASSERT_EQ(speed.count(), 1);
  EXPECT_EQ(speed.first().first().toInt(), 120);
  EXPECT_TRUE(Peer.Server.Commands().isEmpty());  // shown, not sent

  // An angle delta of 120 is one notch of a usual wheel, and the minus sign means towards the
  // user. The signal must pass the value on with its sign.
  QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(Form.get(), &turn);
  ASSERT_EQ(wheel.count(), 1);
  EXPECT_EQ(wheel.first().first().toInt(), -120);
}

TEST_F(CWFormTest, SendTextDropsTransmitGroupsAsTheWindowAsks)
{
  struct TCase {
    bool AutoSend;
    const char* Text;
    const char* Shown;
  };
  // [TX] is dropped with auto-send on or off: the first row leaves CQ TEST, the last one AB. With
  // auto-send off, a text made of nothing but [TX] and [RX] leaves the window empty in either
  // order.
  const TCase cases[] = {
      {true, "[TX]CQ TEST", "CQ TEST"},
      {false, "[TX][RX]", ""},
      {false, "[RX][TX]", ""},
      {false, "[TX]AB", "AB"},
  };
  for (const TCase& c : cases) {
    Form->ClearTxWindow();
    SetAutoSend(c.AutoSend);
    Form->SendText(QLatin1String(c.Text));
    EXPECT_EQ(Form->TxText(), QLatin1String(c.Shown)) << c.Text;
  }
}

TEST_F(CWFormTest, RadioTextIsPreparedAndCut)
{
  MacroFile->WriteString(QStringLiteral("CWMacros"), QStringLiteral("F2"), QStringLiteral("TU"));
  // With true the text loses [TX] and ends before [RX]. With false, as in the next call, both
  // marks stay and just the EF behind [RX] is cut.
  EXPECT_EQ(Form->PrepareRadioCWText(QStringLiteral("[TX]AB<CD[RX]EF"), true), QStringLiteral("AB<CD"));
  EXPECT_EQ(Form->PrepareRadioCWText(QStringLiteral("[TX]AB[RX]EF"), false), QStringLiteral("[TX]AB[RX]"));
  // [F2] is replaced by the macro written above, the braces go, and [RX:SF] shrinks to [RX]. Its
  // letters come back from MacrosAfterRX as flags: S as arSave, F as arFocusEntry.
  EXPECT_EQ(Form->PrepareRadioCWText(QStringLiteral("[F2] {5NN 001}[RX:SF]"), false), QStringLiteral("TU 5NN 001[RX]"));
  EXPECT_EQ(Form->MacrosAfterRX(), arSave | arFocusEntry);
}

TEST_F(CWFormTest, SentTextBecomesReadOnlyAndCleared)
{
  Form->SetTxWindowText(QStringLiteral("CQ DE"), hitAdd);
  // CQ DE has five characters. Position 3 locks C, Q and the blank, 99 lies beyond the end and is
  // held at 5, and 0 empties the window instead of unlocking the text.
  Form->SetTxPosition(3);
  EXPECT_EQ(Form->TxWindow->ReadOnlyPos(), 3);
  Form->SetTxPosition(99);
  EXPECT_EQ(Form->TxPosition(), 5);
  Form->SetTxPosition(0);
  EXPECT_TRUE(Form->TxText().isEmpty());
}

// ESC while the tune carrier is on only ends the carrier; the next ESC
// clears the text still to be sent.
TEST_F(CWFormTest, EscapeEndsTheTuneCarrierFirst)
{
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData& radio = *Trx()->Active();
  radio.SetTune(true);
  Form->SetTxWindowText(QStringLiteral("CQ TEST"), hitAdd);
  Form->EscClick();
  EXPECT_FALSE(radio.Tune());
  EXPECT_EQ(Form->TxText(), QStringLiteral("CQ TEST"));
  Form->EscClick();
  EXPECT_TRUE(Form->TxText().isEmpty());
  FreeTrx();
}

TEST_F(CWFormTest, WindowShowsItsControls)
{
  Form->show();
  const QImage image = Form->grab().toImage();
  EXPECT_GT(image.width(), 300);
}

// Keys typed in the transmit window: the function keys send their macros,
// the clipboard keys copy and paste, and a pasted text can be split into
// groups of five.
TEST_F(CWFormTest, TransmitWindowKeysAndClipboard)
{
  MacroFile->WriteString(QStringLiteral("CWMacros"), QStringLiteral("F2"), QStringLiteral("TU"));
  const auto press = [this](int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, Key, Mods);
    QApplication::sendEvent(Form->TxWindow, &event);
  };
  press(Qt::Key_F2);
  EXPECT_EQ(Form->TxText(), QStringLiteral("TU"));
  Form->TxWindow->SelectAll();
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("TU"));
  Form->ClearTxWindow();
  QGuiApplication::clipboard()->setText(
      QStringLiteral("ABCDEFGHIJ KLMNO\nPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  // A plain paste keeps the blank and the line break, but the break comes back as CR LF although
  // the clipboard held a bare LF.
  press(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Form->TxText(), QStringLiteral("ABCDEFGHIJ KLMNO\r\nPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  Form->ClearTxWindow();
  // The entry is found by its caption. If that changes, nothing is triggered, the window stays
  // empty and the check below fails.
  for (QAction* item : Form->TxWindowMenu->actions()) {
    if (item->text() == QStringLiteral("Paste (Split into groups)")) {
      item->trigger();
    }
  }
  // Blank and line break are taken out first, which leaves 62 characters. Ten groups of five fill
  // a line, so 50 characters stand before the CR LF and 12 after it, as two full groups and YZ.
  EXPECT_EQ(Form->TxText(), QStringLiteral("ABCDE FGHIJ KLMNO PQRST UVWXY Z0123 45678 9ABCD EFGHI JKLMN\r\n"
                                           "OPQRS TUVWX YZ"));
  Form->Short0Menu->trigger();
  EXPECT_EQ(Form->NumberStyle(), 3);
  EXPECT_TRUE(Form->NumberStyleGroup->actions()[3]->isChecked());
}

// Timings, the transmit window's look and the menu choices come back with
// the window.
TEST_F(CWFormTest, TheWindowKeepsItsSettingsInTheView)
{
  RegisterWidgetProperties();
  RegisterEditQZProperties();
  TQZIniFile view(DataDir.path() + QStringLiteral("/INI/zelqo_view.ini"));
  SetViewIniFile(&view);
  // The window from SetUp was built before this view file was set, so the test needs a new one.
  Form = std::make_unique<TCWForm>(Peer);
  Form->DashLengthEdit->setValue(4.1);
  QFont font = Form->TxWindow->font();
  font.setPointSize(17);
  Form->TxWindow->setFont(font);
  Form->TxWindow->SetColor(QColor(255, 255, 0));
  Form->NumberStyleGroup->actions()[5]->trigger();
  Form->ShowButtonHintMenu->setChecked(true);
  // The first window must be gone before the next line. Assignment alone would build the second
  // one while the first still existed, and it could read the file before the first had stored its
  // values.
  Form.reset();
  Form = std::make_unique<TCWForm>(Peer);
  EXPECT_DOUBLE_EQ(Form->DashLengthEdit->value(), 4.1);
  EXPECT_EQ(Form->TxWindow->font().pointSize(), 17);
  EXPECT_EQ(Form->TxWindow->Color(), QColor(255, 255, 0));
  EXPECT_EQ(Form->NumberStyle(), 5);
  EXPECT_TRUE(Form->ShowButtonHintMenu->isChecked());
  // view is local to the test, so the window has to end while it exists, and the global pointer is
  // cleared before view goes.
  Form.reset();
  SetViewIniFile(nullptr);
}

TEST_F(CWFormTest, TemplateEditorShowsDefaultsAndSavesOnOK)
{
  TEditCWModesForm editor(MacroFile.get());
  EXPECT_EQ(editor.Edits[2]->text(), QStringLiteral("[TX][CALL] {[RSTS]}[RX]"));
  EXPECT_TRUE(editor.DXhunterSaveCheckBox->isChecked());
  editor.Edits[3]->setText(QStringLiteral("[TX]TU 73[RX]"));
  editor.DXhunterSaveCheckBox->setChecked(false);
  editor.show();
  editor.Save();
  // The section name must stay spelt as the editor writes it. The defaults passed here, an empty
  // text and true, differ from the expected values, so a key that was not saved fails the check.
  EXPECT_EQ(MacroFile->ReadString(QStringLiteral("DXpedtionMode"), QStringLiteral("TU"), QString()),
            QStringLiteral("[TX]TU 73[RX]"));
  EXPECT_FALSE(MacroFile->ReadBool(QStringLiteral("DXHunterMode"), QStringLiteral("SAVEAFTERENTER"), true));
}

// ---- One-key operating styles

class CWModesTest : public testing::Test {
protected:
  // The windows answer from the test's style, call and number and log what
  // they are told to do.
  class TEntry : public TCWModeEntry {
  public:
    explicit TEntry(CWModesTest& Test) : T(Test) {}
    bool DXpeditionMode() const override { return T.Style == cmsDXpedition; }
    bool DXHunterMode() const override { return T.Style == cmsDXHunter; }
    QString Call() const override { return T.Call; }
    bool Visible() const override { return true; }
    void FocusCall() override { T.Log << QStringLiteral("focus entry call"); }
    CWModesTest& T;
  };
  class TContest : public TCWModeContest {
  public:
    explicit TContest(CWModesTest& Test) : T(Test) {}
    // ESMode holds for both contest styles and RunState for cmsContestRun alone, so searching in a
    // contest is ESMode without RunState.
    bool ESMode() const override { return T.Contest(); }
    bool RunState() const override { return T.Style == cmsContestRun; }
    QString Call() const override { return T.Call; }
    QString ReceivedNumber() const override { return T.Number; }
    bool Visible() const override { return true; }
    void FocusCall() override { T.Log << QStringLiteral("focus contest call"); }
    void FocusNumber() override { T.Log << QStringLiteral("focus number"); }
    CWModesTest& T;
  };
  class TMacros : public TFakeMacroContext {
  public:
    explicit TMacros(CWModesTest& Test) : T(Test) {}
    bool ContestWindowExists() const override { return T.Contest(); }
    void SaveEntryQSO() override { T.Log << QStringLiteral("save entry"); }
    void AppendQSOInLog() override { T.Log << QStringLiteral("append contest"); }
    CWModesTest& T;
  };

  // The step is global and survives from one test to the next, so it is set back here.
  void SetUp() override { CWModeStep() = 0; }
  bool Contest() const { return Style == cmsContestRun || Style == cmsContestSearch; }
  void SendKey(int& Key, Qt::KeyboardModifiers Shift = Qt::NoModifier)
  {
    // Key goes in by reference and comes back as 0 when it was used. Both callbacks and the fake
    // windows write to the same Log, so the tests check the order of sending, saving and focusing
    // as well.
    SendCWModeKey(
        Key, Shift, Windows, nullptr, [this](const QString& Text) { Log << Text; },
        [this] { Log << QStringLiteral("save after RX"); });
  }
  QStringList Press(int Key, Qt::KeyboardModifiers Shift = Qt::NoModifier)
  {
    Log.clear();
    SendKey(Key, Shift);
    EXPECT_EQ(Key, 0);
    return Log;
  }

  TEntry Entry{*this};
  TContest ContestWindow{*this};
  TMacros Macros{*this};
  // Built from the three members above, so it must stay declared after them. They refer back to
  // the fixture, so a new Style, Call or Number counts from the next key on.
  const TCWModeWindows Windows{Macros, Entry, ContestWindow};
  TCWModeStyle Style = cmsNone;
  QString Call, Number;
  QStringList Log;
};

TEST_F(CWModesTest, StylesFollowTheTable)
{
  struct TStep {
    TCWModeStyle Style;
    const char* Call;
    const char* Number;
    int Key;
    Qt::KeyboardModifiers Shift;
    QStringList Expected;
    int StepAfter;
  };
  const auto enter = Qt::Key_Return;
  const auto space = Qt::Key_Space;
  // The rows are one sequence: each starts at the step the row before left. Rows 4 and 5 have the
  // same style, call, number and key, yet at step 1 Enter sends the report and moves to 2, while
  // at step 2 without a number it sends AGN. Moving or inserting a row can change what the
  // following ones give.
  const TStep steps[] = {
      {cmsContestRun, "", "", enter, Qt::NoModifier, {"[TX][MYCALL] <<<TEST>>>[RX]"}, 1},
      {cmsContestRun, "", "", enter, Qt::NoModifier, {"[TX]CQ [MYCALL] <<<TEST>>>[RX]"}, 1},
      {cmsContestRun, "", "", space, Qt::NoModifier, {"[TX]CQ [MYCALL] <<<TEST>>>[RX]"}, 1},
      {cmsContestRun, "DL1A", "", enter, Qt::NoModifier, {"[TX][CALL] {<<<[RSTS]>>> [NRSEND]}[RX]", "focus number"}, 2},
      {cmsContestRun, "DL1A", "", enter, Qt::NoModifier, {"[TX]AGN[RX]"}, 2},
      {cmsContestRun, "DL1A", "12", enter, Qt::ShiftModifier, {"[TX]AGN[RX]"}, 2},
      {cmsContestRun, "DL1A", "12", enter, Qt::NoModifier, {"append contest", "[TX]TU [MYCALL] <<<TEST>>>[RX]"}, 0},
      {cmsDXpedition, "", "", enter, Qt::NoModifier, {"[TX][MYCALL][RX]"}, 1},
      {cmsDXpedition, "DL1A", "", enter, Qt::NoModifier, {"[TX][CALL] {<<<[RSTS]>>>}[RX]"}, 2},
      {cmsDXpedition, "DL1A", "", enter, Qt::NoModifier, {"[TX]TU[RX]", "save after RX"}, 0},
      {cmsDXpedition, "DL1A", "", enter, Qt::ControlModifier, {"save entry"}, 0},
      {cmsDXpedition, "DL1A", "", space, Qt::NoModifier, {"[TX][CALL][RX]", "focus entry call"}, 2},
      {cmsDXHunter,
       "DL1A",
       "",
       enter,
       Qt::NoModifier,
       {"[TX]QSL UR <<<{[RSTS]}>>> TU[RX]", "save after RX", "focus entry call"},
       0},
      {cmsDXHunter, "", "", space, Qt::ControlModifier, {"focus entry call", "[TX]DE [MYCALL] [MYCALL][RX]"}, 0},
      {cmsContestSearch,
       "",
       "",
       enter,
       Qt::ControlModifier,
       {"[TX]TU <<<{[RSTS] [NRSEND]}>>>[RX]", "focus contest call"},
       0},
      {cmsContestSearch,
       "DL1A",
       "",
       enter,
       Qt::AltModifier,
       {"[TX][MYCALL] <<<{[RSTS] [NRSEND]}>>>[RX]", "focus contest call"},
       0},
      {cmsContestSearch, "DL1A", "", space, Qt::NoModifier, {"[TX][MYCALL][RX]", "focus number"}, 0},
  };
  int index = 0;
  for (const TStep& s : steps) {
    Style = s.Style;
    Call = QLatin1String(s.Call);
    Number = QLatin1String(s.Number);
    EXPECT_EQ(Press(s.Key, s.Shift), s.Expected) << "step " << index;
    EXPECT_EQ(CWModeStep(), s.StepAfter) << "step " << index;
    ++index;
  }
}

TEST_F(CWModesTest, KeyZeroResetsAndOtherKeysPass)
{
  Style = cmsDXpedition;
  Call = QStringLiteral("DL1A");
  Press(Qt::Key_Return);
  int key = 0;
  // The first Enter has moved the step to 2. Key 0 sets it back, so the next Enter sends the
  // report again; without that it would send TU, as the table shows.
  SendKey(key);
  EXPECT_EQ(CWModeStep(), 0);
  EXPECT_EQ(Press(Qt::Key_Return), QStringList{"[TX][CALL] {<<<[RSTS]>>>}[RX]"});
  int other = Qt::Key_A;
  Log.clear();
  // SendKey is called directly because Press expects the key to be used up, while this one must
  // come back unchanged.
  SendKey(other);
  EXPECT_EQ(other, int(Qt::Key_A));
  EXPECT_TRUE(Log.isEmpty());
}

}  // namespace
