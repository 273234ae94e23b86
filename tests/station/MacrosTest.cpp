// The macro language over a radio pair without CAT, which records the
// frequency it is set to: the leading-command loop, variable expansion in
// both variable sets, function-key macros by modifier, and outside text that
// must stay plain text.

#include "Utils/GlobalTypes.h"
#include "platform/KeyboardState.h"
#include "platform/MainThreadCall.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"
#include "tests/station/CWFakes.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/FakeActiveCallSources.h"
#include "tests/support/RecordingMessageSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <map>
#include <thread>

namespace {

class MacrosTest : public RadioTest {
protected:
  // The saved frequency and the mode source are written before RestoreData, so the radio starts at
  // 14025000. Several tests compare with that value to show that a macro did not tune the radio.
  void SetUp() override
  {
    RadioTest::SetUp();
    View->WriteUInt64("CATSetup", "SavedFreq", 14025000);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    CreateTrx([](TTrxData*, quint32) {});
    Radio().RestoreData();
    Radio().OpenRadio();
    MacroFile = std::make_unique<TQZIniFile>(DataDir.path() + QStringLiteral("/INI/CWMachine.ini"));
    // The context gets a plain pointer, while the fixture owns the file. No file is entered for
    // another mode, which the phone check in FunctionKeyMacrosByModifier relies on.
    Context.Files[QStringLiteral("CW")] = MacroFile.get();
    ActiveCallSources.FEntryOpen = true;
    ActiveCall().SetSources(&ActiveCallSources);
  }
  void TearDown() override
  {
    // The active call and the keyboard state outlive the fixture. Without these two steps the next
    // test would find a pointer to a destroyed source or modifiers that still count as held.
    ActiveCall().SetSources(nullptr);
    ProgramKeyboardState().Reset();
    FreeTrx();
    RadioTest::TearDown();
  }

  TTrxData& Radio() { return *Trx()->Active(); }
  // Reports a CW mode to the radio as a back end would. The function-key macros are looked up in
  // the file of the radio's current mode, so a test needs this before it can find any.
  void SetCW()
  {
    Radio().LogDataChange(7025000, 7025000, 7025000, ParamBit(pmCW_U), ParamBit(pmRx), ParamBit(pmRitOff),
                          ParamBit(pmXitOff), ParamBit(pmSplitOff), StateUnknown, 0, 0);
  }
  // Runs the leading commands as the windows do and gives the rest.
  QString RunLeadingCommands(QString Text)
  {
    int length = 0;
    QString name, argument;
    // Each pass runs one command at the very start of the text and gives its length. The caller
    // has to remove that many characters, or the same command would run again without end.
    // "[TX][SETFREQ:14025]CQ" takes two passes, and the third finds no command and leaves "CQ".
    while (ParseCommandMacros(Text, length, name, argument, Context)) {
      Text.remove(0, length);
    }
    return Text;
  }
  QString Expanded(QString Text)
  {
    // The expansion rewrites the string in place. Text is a copy, so the caller's string is not
    // touched.
    ExpandMacroVariables(Text, Context);
    return Text;
  }

  TFakeMacroContext Context;
  // A short name for the context's own map, not a copy: what a test writes here is what the
  // expansion reads. Context must be declared before it.
  std::map<QString, QString>& EntryFields = Context.EntryFields;
  TFakeActiveCallSources ActiveCallSources;
  std::unique_ptr<TQZIniFile> MacroFile;
};

TEST_F(MacrosTest, CommandTable)
{
  EXPECT_EQ(MacroCommands().size(), 22);
  // Indexes start at 1, so the last of the 22 commands has index 22 and not 21. Names in another
  // case and variables such as "CALL" give -1.
  EXPECT_EQ(MacroCommandIndex("TX"), 1);
  EXPECT_EQ(MacroCommandIndex("SETFREQ"), 10);
  EXPECT_EQ(MacroCommandIndex("ALIGN"), 22);
  EXPECT_EQ(MacroCommandIndex("tx"), -1);
  EXPECT_EQ(MacroCommandIndex("CALL"), -1);
}

TEST_F(MacrosTest, LeadingCommandsSetTheRadio)
{
  // The argument is in kilohertz, so 14025 becomes 14025000 Hz. In "[SETFREQ:7[XYZ]]" the brackets
  // are matched as a pair and the unknown inner group expands to nothing, which leaves 7 and sets
  // 7000 Hz.
  struct TCase {
    const char* Text;
    quint64 Freq;
    const char* Rest;
  } const cases[] = {
      {"[TX][SETFREQ:14025]CQ", 14025000, "CQ"},
      {"[SETFREQ:7[XYZ]]", 7000, ""},
      {"[tx]CQ", 14025000, "[tx]CQ"},                // names are case-sensitive
      {"[SETFREQ:7010", 14025000, "[SETFREQ:7010"},  // no closing bracket
      {"CQ [SETFREQ:7010]", 14025000, "CQ [SETFREQ:7010]"},
  };
  for (const TCase& c : cases) {
    // The second case leaves the radio at 7000 Hz. Setting the start value again lets the later
    // cases show that their text tuned nothing.
    Radio().SetTrxFreqTx(14025000);
    EXPECT_EQ(RunLeadingCommands(c.Text), QString::fromUtf8(c.Rest)) << c.Text;
    EXPECT_EQ(Radio().NoRadioData.Freq, c.Freq) << c.Text;
  }
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(MacrosTest, SetFreqWithoutANumberSaysSoAndSetsNothing)
{
  // The argument has a letter O in place of a zero. The command is still taken off the text, so
  // the sending goes on with "CQ", and the message quotes the bad argument.
  EXPECT_EQ(RunLeadingCommands("[SETFREQ:7O10]CQ"), "CQ");
  EXPECT_EQ(Radio().NoRadioData.Freq, 14025000u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("7O10"));
}

TEST_F(MacrosTest, CommandsFromAnotherThreadRunOnTheMainThread)
{
  std::atomic<bool> done{false};
  std::thread sender([&] {
    CommandMacros("SETFREQ", "7010", Context);
    CommandMacros("SAVE", "", Context);
    done = true;
  });
  // The main thread has to keep processing events while the sender runs, because the commands are
  // carried out there. Joining the thread straight away would leave nobody to run them.
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  sender.join();
  EXPECT_EQ(Radio().NoRadioData.Freq, 7010000u);
  EXPECT_EQ(Context.Calls, QStringList{"entry save"});
  EXPECT_TRUE(Context.AllOnMainThread);
}

TEST_F(MacrosTest, SaveAndWipeGoToTheirWindow)
{
  RunLeadingCommands("[SAVE][WIPE]");
  // Opening the contest changes the target of the next "[SAVE]" alone. The first two log entries
  // come from the commands that ran before it.
  Context.ContestOpen = true;
  RunLeadingCommands("[SAVE]");
  EXPECT_EQ(Context.Calls, (QStringList{"entry save", "192", "contest save"}));
}

TEST_F(MacrosTest, GeneralVariables)
{
  ActiveCallSources.FEntryCall = "DL1ABC";
  // An empty name is replaced by "OM", so "GM [NAME]" still reads as a greeting. Once the field
  // holds "Hans", that is used instead.
  EntryFields["NAME"] = "";
  EntryFields["QTH"] = "Berlin";
  // An unknown group vanishes and the text around it stays: "DE [UNKNOWN]K" becomes "DE K". A
  // bracket that is never closed is left as plain text.
  struct TCase {
    const char* Text;
    const char* Expanded;
  } const cases[] = {
      {"[TX]CQ [RX]", "[TX]CQ [RX]"},  // commands stay in place
      {"[SETFREQ:14025]CQ", "CQ"},     // a group with an argument is no command here
      {"[tx]CQ", "CQ"},
      {"[CALL] DE [UNKNOWN]K", "DL1ABC DE K"},
      {"GM [NAME] IN [QTH]", "GM OM IN Berlin"},
      {"[MYNAME]", ""},
      {"[NRSEND]", ""},
      {"[CALL", "[CALL"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Expanded(c.Text), QString::fromUtf8(c.Expanded)) << c.Text;
  }
  EntryFields["NAME"] = "Hans";
  EXPECT_EQ(Expanded("[NAME]"), "Hans");
}

TEST_F(MacrosTest, OutsideTextNeverBecomesACommand)
{
  EntryFields["NAME"] = "[SAVE]";
  EntryFields["QTH"] = "[QTH]";  // a field naming itself
  for (const QString& call : {QStringLiteral("[CATCMD:FA00000001000;]"), QStringLiteral("[TX]")}) {
    ActiveCallSources.FEntryCall = call;
    const QString text = Expanded("[CALL]");
    // The inserted value loses its brackets, so "[TX]" arrives as "TX". The next check runs the
    // result through the command loop, which must hand it back unchanged.
    EXPECT_EQ(text, QString(call).remove('[').remove(']'));
    EXPECT_EQ(RunLeadingCommands(text), text);
  }
  // The field that names itself gives "QTH" once; an inserted value is not expanded a second time.
  EXPECT_EQ(Expanded("[NAME] [QTH]"), "SAVE QTH");
  EXPECT_EQ(MacroVariableValue("NAME", Context), "SAVE");  // for callers that resolve one group
  // The argument becomes "SAVE" before the command runs. It is neither a frequency nor a second
  // command, so the group is used up without any effect on the radio.
  EXPECT_EQ(RunLeadingCommands("[SETFREQ:[NAME]]"), "");
  EXPECT_TRUE(Context.Calls.isEmpty());
  EXPECT_EQ(Radio().NoRadioData.Freq, 14025000u);  // "SAVE" is no frequency
}

TEST_F(MacrosTest, ContestWindowVariables)
{
  Context.ContestExists = true;
  // Any name but "NRSEND" answers with "[TX]" and the name, so "TXCALL" below proves two things:
  // the value came from the contest window, and its brackets were removed.
  Context.ContestValueOf = [](const QString& Name) {
    return Name == QLatin1String("NRSEND") ? QStringLiteral("5NNTO1") : QStringLiteral("[TX]") + Name;
  };
  EntryFields["NAME"] = "Hans";
  EXPECT_EQ(Expanded("[NRSEND]"), "5NNTO1");
  // These three are empty with a contest window, although the entry field holds "Hans" and the
  // function above would answer for any name.
  EXPECT_EQ(Expanded("[MYNAME][NAME][GD]"), "");
  EXPECT_EQ(Expanded("[CALL]"), "TXCALL");
}

TEST_F(MacrosTest, FunctionKeyMacrosByModifier)
{
  SetCW();
  MacroFile->WriteString("CWMacros", "F1", "[F2] DE [MYCALL][TX]");
  MacroFile->WriteString("CWMacros", "F2", "plain");
  MacroFile->WriteString("CWMacros", "F2CTRL", "[CALL]");
  MacroFile->WriteString("CWMacros", "F3", "X[F3]");  // names itself
  ActiveCallSources.FEntryCall = "DL1ABC";
  MyData.FCallsign = "OK1XYZ";
  // Macros nest: the text of F1 pulls in F2 and the own call, while the command "[TX]" stays for
  // the command loop.
  EXPECT_EQ(Expanded("[F1]"), "plain DE OK1XYZ[TX]");
  // A macro that names itself is expanded a limited number of times. The group left at the end
  // then loses its brackets and stays as "F3".
  EXPECT_EQ(Expanded("[F3]"), "XXXXXXXXXF3");
  // Ctrl and Shift held, as the input watch notes them.
  ProgramKeyboardState().NoteInput(Qt::ControlModifier | Qt::ShiftModifier, Qt::NoButton);
  // Ctrl wins over Shift, so the text comes from "F2CTRL" and its "[CALL]" is expanded in turn.
  EXPECT_EQ(Expanded("[F2]"), "DL1ABC");
  Radio().LogDataChange(14200000, 14200000, 14200000, ParamBit(pmSSB_U), ParamBit(pmRx), ParamBit(pmRitOff),
                        ParamBit(pmXitOff), ParamBit(pmSplitOff), StateUnknown, 0, 0);
  EXPECT_EQ(Expanded("[F2]"), "");  // no macro file for phone
  MyData.FCallsign.clear();
}

TEST(MacroSettingsTest, ModifierSuffix)
{
  EXPECT_EQ(ModifierSuffix(0), "");
  EXPECT_EQ(ModifierSuffix(mkShift | 0x80), "SHIFT");
  EXPECT_EQ(ModifierSuffix(mkAlt | mkShift), "ALT");
  // One suffix is chosen even when several modifiers are held: Ctrl comes before Alt, and Alt
  // before Shift. Bits that belong to none of them, such as 0x80 above, are ignored.
  EXPECT_EQ(ModifierSuffix(mkCtrl | mkAlt | mkShift), "CTRL");
}

}  // namespace
