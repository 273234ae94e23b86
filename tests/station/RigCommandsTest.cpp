// Rig description files: the value syntax as tables, the reading rules on
// small files written by the test (section order, reply ends, stops on bad
// sections), the parameter names, and every shipped file of Rigs/ loading
// cleanly.

#include "Utils/MessagesHook.h"
#include "Utils/StringUtils.h"
#include "station/RigCommands.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so a typo in an expected value shortens it
// instead of raising an error.
QByteArray Hex(const char* Text)
{
  return QByteArray::fromHex(Text);
}

// Each test gets a fresh folder that is deleted with the fixture, so the rig files it writes never
// reach another test.
class RigCommandsTest : public testing::Test {
protected:
  // A rig file of the given text, loaded.
  TRigCommands Load(const QByteArray& Text, bool CheckSetAnswer = true, bool NoStatusCommands = false)
  {
    // Each call reuses this one name. Tests rely on it: the expected lines quote "Test rig.ini",
    // and the error text is compared with FileName.
    FileName = Folder.path() + QStringLiteral("/Test rig.ini");
    QFile file(FileName);
    // Truncate drops the text of the previous call, otherwise the tail of a longer case would be
    // read as part of a shorter one. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
    // Closing flushes the text to disk before TRigCommands opens the file by its name.
    file.close();
    return TRigCommands(FileName, CheckSetAnswer, NoStatusCommands);
  }

  QTemporaryDir Folder;
  QString FileName;
};

}  // namespace

TEST(RigFileSyntaxTest, CommandBytesAndValidation)
{
  // Parentheses mark text, and a dot inside them stands for a zero byte. Outside them the bytes
  // are hex pairs and dots merely separate groups.
  EXPECT_EQ(ParseCommandBytes("(FA;)").ByteArray(), QByteArray("FA;"));
  // The length 6 is given because the literal holds zero bytes; without it the array would end
  // after "FA".
  EXPECT_EQ(ParseCommandBytes("(FA...;)").ByteArray(), QByteArray("FA\0\0\0;", 6));
  EXPECT_EQ(ParseCommandBytes("FE.FE.94.E0").ByteArray(), Hex("FEFE94E0"));
  EXPECT_TRUE(ParseCommandBytes("").IsEmpty());
  // Unlike the Hex helper, the parser refuses a pair that is not hex instead of skipping it.
  EXPECT_THROW(ParseCommandBytes("FEZZ"), EConvertError);

  struct TValidateCase {
    const char* Text;
    QByteArray Mask;
    QByteArray Bits;
  };
  // A validation is a mask and the bits expected under it. Two hex parts give both directly, while
  // a single part serves as the bits and the mask is derived from it. Text in parentheses works
  // the same way: "(....;)" gives four zero mask bytes, then FF over 3B, the semicolon. After such
  // text a second part is dropped.
  const TValidateCase cases[] = {
      // One hex part: the mask covers the non-zero bytes.
      {"FEFE00E0", Hex("FFFF00FF"), Hex("FEFE00E0")},
      {"FFFF00FF|FEFE00E0", Hex("FFFF00FF"), Hex("FEFE00E0")},
      {"FEFE.00E0.", Hex("FFFF00FF"), Hex("FEFE00E0")},
      // A shorter bits part is filled with zeros up to the mask's length.
      {"FFFF|FE", Hex("FFFF"), Hex("FE00")},
      {"(....;)", Hex("00000000FF"), Hex("000000003B")},
      {"(IF.;)|ignored", Hex("FFFF00FF"), QByteArray("IF\0;", 4)},
      {"", QByteArray(), QByteArray()},
  };
  for (const TValidateCase& c : cases) {
    const TValidate validate = ParseValidate(c.Text);
    // Both sides are compared as hex, so a failure shows zero and control bytes readably.
    EXPECT_EQ(validate.Mask.ByteArray().toHex(), c.Mask.toHex()) << c.Text;
    EXPECT_EQ(validate.Bits.ByteArray().toHex(), c.Bits.toHex()) << c.Text;
  }
  // The mask is FFFF00FF, so the third byte may be anything: 77 passes. The last byte must be E0,
  // so E1 fails.
  const TValidate anyThird = ParseValidate("FEFE00E0");
  EXPECT_TRUE(anyThird.Passes(TQZByteArray(Hex("FEFE77E0"))));
  EXPECT_FALSE(anyThird.Passes(TQZByteArray(Hex("FEFE77E1"))));
  // The length counts too: the first four bytes match, but a fifth makes the reply fail.
  EXPECT_FALSE(anyThird.Passes(TQZByteArray(Hex("FEFE77E000"))));
  // An empty validation accepts a reply of any content, so a command without one is not held up by
  // it.
  EXPECT_TRUE(TValidate().Passes(TQZByteArray(Hex("01"))));
}

TEST(RigFileSyntaxTest, ValuesAndFlags)
{
  // The parts are start, length, format, multiplier, addend and parameter, in that order.
  const TValue freq = ParseValue("2|11|vfText|1|0|pmFreq");
  EXPECT_TRUE(freq.InUse);
  EXPECT_EQ(freq.StartPos, 2);
  EXPECT_EQ(freq.Length, 11);
  EXPECT_EQ(freq.Format, vfText);
  EXPECT_EQ(freq.ParamID, ParamBit(pmFreq));
  // Five parts: tied to the unknown bit, which sets nothing.
  EXPECT_EQ(ParseValue("2|11|vfText|1|0").ParamID, StateUnknown);
  // A comma is taken as a decimal point, so 0,425 and 0.425 mean the same.
  const TValue pitch = ParseValue("6|2|vfBcdBU|0,425|-127.5");
  EXPECT_DOUBLE_EQ(pitch.Multiply, 0.425);
  EXPECT_DOUBLE_EQ(pitch.Add, -127.5);
  // An unknown format or a multiplier that is no number does not throw: they become vfNone and 0.
  // A missing part or a start that is no integer does throw, as the last two checks show.
  EXPECT_EQ(ParseValue("0|1|vfWhat|x|").Format, vfNone);
  EXPECT_DOUBLE_EQ(ParseValue("0|1|vfText|x|").Multiply, 0);
  EXPECT_THROW(ParseValue("2|11|vfText|1"), EConvertError);
  EXPECT_THROW(ParseValue("two|11|vfText|1|0"), EConvertError);

  // Only the third byte is masked, since the dots become zero bytes: FT1; passes and FT0; fails on
  // that byte.
  const TFlag split = ParseFlag("(..1.)|pmSplitOn");
  EXPECT_EQ(split.ParamID, ParamBit(pmSplitOn));
  EXPECT_TRUE(split.Validate.Passes(TQZByteArray(QByteArray("FT1;"))));
  EXPECT_FALSE(split.Validate.Passes(TQZByteArray(QByteArray("FT0;"))));
  // With three parts the mask is explicit, which lets a flag test for zero bits: here the low half
  // of the fifth byte must be 0 for pmRx. A single part could not say this, as its zero bytes are
  // left unmasked.
  const TFlag tx = ParseFlag("00000000.0F.00|00000000.00.00|pmRx");
  EXPECT_EQ(tx.Validate.Mask.ByteArray(), Hex("000000000F00"));
  EXPECT_EQ(tx.ParamID, ParamBit(pmRx));
  EXPECT_EQ(ParseFlag("(.1)|pmRX").ParamID, ParamBit(pmRx));
  EXPECT_THROW(ParseFlag("(..1.)"), EConvertError);
}

TEST_F(RigCommandsTest, SectionsInTheStoresOrder)
{
  // The sections are out of order on purpose, and INIT3 and pmFreqB hold only a comment, so the
  // file shows both the sorting and what counts as a command.
  const TRigCommands rig = Load(
      "[INIT2]\nCommand=(two)\n[INIT1]\nCommand=(one)\nReplyLength=16\n[INIT10]\nCommand=(ten)\n"
      "[INIT3]\n;no command\n[STATUS1]\nCommand=(IF;)\nReplyEnd=;\nValidate=(IF...;)\n"
      "Flag1 =(..1..)|pmSplitOn\nValue1=2|3|vfText|1|0|pmFreq\n"
      "[STATUS2]\nCommand=(FA;)\nReplyEnd=(;)\n"
      "[pmFreqA]\nCommand=(FA.........;)\nValue=2|9|vfText|1|0\nReplyEnd=(;)\n"
      "[pmSplitOn]\nCommand=(FT3;)\n[pmFreqB]\n;not supported\n[pmBogus]\nCommand=(XX;)\n");
  EXPECT_EQ(TestMessages().Count(), 0u);
  // Three, not four: a section without a Command line adds no entry.
  ASSERT_EQ(rig.InitCommands.size(), 3u);
  // Sections are ordered by name as text, not by number: INIT1, INIT10, INIT2. A rig file with ten
  // or more init commands is therefore not sent in counting order.
  EXPECT_EQ(rig.InitCommands[0].CommandArray.ByteArray(), QByteArray("one"));
  EXPECT_EQ(rig.InitCommands[0].ReplyLength, 16);
  EXPECT_EQ(rig.InitCommands[1].CommandArray.ByteArray(), QByteArray("ten"));
  EXPECT_EQ(rig.InitCommands[2].CommandArray.ByteArray(), QByteArray("two"));

  ASSERT_EQ(rig.StatusCommands.size(), 2u);
  const TRigCommand& status = rig.StatusCommands[0];
  // A status reply end counts only in parentheses; the length is the validation's.
  EXPECT_TRUE(status.ReplyEnd.isEmpty());
  // "(IF...;)" is two letters, three free bytes and the semicolon, so 6 bytes, although the
  // section has no ReplyLength.
  EXPECT_EQ(status.ReplyLength, 6);
  ASSERT_EQ(status.Flags.size(), 1u);  // "Flag1 " with its blank
  EXPECT_EQ(status.Flags[0].ParamID, ParamBit(pmSplitOn));
  ASSERT_EQ(status.GetValues.size(), 1u);
  EXPECT_EQ(rig.StatusCommands[1].ReplyEnd, QByteArray(";"));
  // With neither ReplyLength nor Validate the length stays 0, and the reply end is all that
  // describes the reply.
  EXPECT_EQ(rig.StatusCommands[1].ReplyLength, 0);
  // The readable parameters are gathered from the flags and values of the status sections, one bit
  // each.
  EXPECT_EQ(rig.ReadableParams, ParamBit(pmSplitOn) | ParamBit(pmFreq));

  const TRigCommand& freqA = rig.SetCommands[pmFreqA];
  EXPECT_TRUE(freqA.InUse);
  EXPECT_EQ(freqA.ParamID, ParamBit(pmFreqA));
  EXPECT_TRUE(freqA.SetValue.InUse);
  EXPECT_EQ(freqA.SetValue.Length, 9);
  // A set command's reply end is taken as it stands.
  EXPECT_EQ(freqA.ReplyEnd, QByteArray("(;)"));
  EXPECT_FALSE(rig.SetCommands[pmSplitOn].SetValue.InUse);
  // The section exists, but without a Command line the slot stays unused and its bit is missing
  // from WriteableParams below.
  EXPECT_FALSE(rig.SetCommands[pmFreqB].InUse);
  // An unknown name lands in the slot nothing sends.
  EXPECT_TRUE(rig.SetCommands[pmNone].InUse);
  // StateUnknown comes from pmBogus: it is stored under pmNone, whose bit is the unknown one.
  EXPECT_EQ(rig.WriteableParams, ParamBit(pmFreqA) | ParamBit(pmSplitOn) | StateUnknown);
}

// What the files of the public collection write and a strict reader missed:
// header lines with blanks after "]" (IC-7200's [pmSplitOn]), reply ends as
// hex pairs (AR8600, ADT-200A), FT-950's direction text (vfTextUD), and a
// value format no file defines, which is refused and reported once, naming
// the place.
TEST_F(RigCommandsTest, FilesAreReadAsTheirAuthorsMeantThem)
{
  struct TReadCase {
    const char* Why;
    QByteArray Text;
    TRigParam Param;     // the set command looked at; pmNone: the first status command
    QByteArray Command;  // its bytes; empty: not in use
    QByteArray ReplyEnd;
    int Values;           // of the status command
    const char* Message;  // the messages window's line, or none
  };
  // Reply ends follow two rules. Hex pairs are decoded for both kinds of command, so 0D gives one
  // byte and 0D.0A two. A status end in parentheses loses them, whereas a set end in that form
  // keeps them, and a bare ";" gives a status command no end at all.
  const TReadCase cases[] = {
      {"a header with tabs after it",
       "[pmSplitOn]\t\t\t\r\nCommand=FEFE76E0.0F01.FD\r\n[pmPitch]\r\n"
       "Command=FEFE76E0.1409.0000.FD\r\nValue=6|2|vfBcdBU|0.425|-127.5\r\n",
       pmSplitOn, Hex("FEFE76E00F01FD"), "", 0, nullptr},
      {"the section after it keeps its own command",
       "[pmSplitOn]\t\t\nCommand=FEFE76E0.0F01.FD\n[pmPitch]\n"
       "Command=FEFE76E0.1409.0000.FD\nValue=6|2|vfBcdBU|0.425|-127.5\n",
       pmPitch, Hex("FEFE76E014090000FD"), "", 0, nullptr},
      {"blanks before a header", "  [pmTx] \nCommand=(TX1;)\n", pmTx, "TX1;", "", 0, nullptr},
      {"a status end in hex",
       "[STATUS1]\nCommand=24.46.52.31.3F.0D\nReplyEnd=0D\n"
       "Value1=4|13|vfText|1|0|pmFreqA\n",
       pmNone, Hex("244652313F0D"), "\r", 1, nullptr},
      {"a status end of two bytes", "[STATUS1]\nCommand=(FA;)\nReplyEnd=0D.0A\n", pmNone, "FA;", "\r\n", 0, nullptr},
      {"a status end in parentheses", "[STATUS1]\nCommand=(FA;)\nReplyEnd=(;)\n", pmNone, "FA;", ";", 0, nullptr},
      {"a status end in no form", "[STATUS1]\nCommand=(FA;)\nReplyEnd=;\n", pmNone, "FA;", "", 0, nullptr},
      {"a set end in hex", "[pmCW_U]\nCommand=4D44350D\nReplyEnd=0D\n", pmCW_U, "MD5\r", "\r", 0, nullptr},
      {"a set end of a dot in hex", "[pmCW_U]\nCommand=4D44350D\nReplyEnd=2E\n", pmCW_U, "MD5\r", ".", 0, nullptr},
      {"a set end as it stands", "[pmCW_U]\nCommand=(MD3;)\nReplyEnd=(;)\n", pmCW_U, "MD3;", "(;)", 0, nullptr},
      {"a set value as direction text", "[pmRitOffset]\nCommand=(RC;R.....;)\nValue=4|5|vfTextUD|1|0\n", pmRitOffset,
       QByteArray("RC;R\0\0\0\0\0;", 10), "", 0, nullptr},
      {"a set value in an unknown format", "[pmRitOffset]\nCommand=(RC;RU00000;)\nValue=6|5|vfTextLR|1|0\n",
       pmRitOffset, "", "", 0,
       "Rig file Test rig.ini, section [pmRitOffset]: unknown value format \"vfTextLR\"; the command is not sent"},
      {"a status value in an unknown format",
       "[STATUS1]\nCommand=(IF;)\nValue1=2|9|vfText|1|0|pmFreq\nValue2=18|5|vfWhat|1|0|pmRitOffset\n", pmNone, "IF;",
       "", 1, "Rig file Test rig.ini, section [STATUS1]: unknown value format \"vfWhat\"; the value is not read"},
  };
  QStringList lines;
  // Lines for the messages window arrive here, while message boxes are recorded by TestMessages(),
  // so each case checks both. The lambda refers to the local list and must not stay installed
  // after the test ends.
  SetMessagesListHandler([&lines](const QString& Text) { lines << Text; });
  for (const TReadCase& c : cases) {
    lines.clear();
    TestMessages().Clear();
    const TRigCommands rig = Load(c.Text);
    EXPECT_EQ(TestMessages().Count(), 0u) << c.Why << qPrintable(TestMessages().AllText());
    // The whole list is compared, so a second report of the same bad format would fail the case.
    EXPECT_EQ(lines, c.Message ? QStringList{QString::fromUtf8(c.Message)} : QStringList()) << c.Why;
    if (c.Param == pmNone) {
      ASSERT_EQ(rig.StatusCommands.size(), 1u) << c.Why;
      const TRigCommand& status = rig.StatusCommands[0];
      EXPECT_EQ(status.CommandArray.ByteArray().toHex(), c.Command.toHex()) << c.Why;
      EXPECT_EQ(status.ReplyEnd.toHex(), c.ReplyEnd.toHex()) << c.Why;
      EXPECT_EQ(int(status.GetValues.size()), c.Values) << c.Why;
      // This matters for the vfWhat case: Value1 is kept, giving one value, and the refused Value2
      // must not announce its parameter as readable. No other status case names pmRitOffset.
      EXPECT_EQ(rig.ReadableParams & ParamBit(pmRitOffset), 0u) << c.Why;
      continue;
    }
    const TRigCommand& set = rig.SetCommands[c.Param];
    // An empty Command in the table means the section was refused: a set command whose value
    // format is unknown loses its bytes too, not just its value.
    EXPECT_EQ(set.InUse, !c.Command.isEmpty()) << c.Why;
    EXPECT_EQ(set.CommandArray.ByteArray().toHex(), c.Command.toHex()) << c.Why;
    EXPECT_EQ(set.ReplyEnd.toHex(), c.ReplyEnd.toHex()) << c.Why;
    // The parameter's bit is set exactly when its slot is in use, so callers may test either.
    EXPECT_EQ((rig.WriteableParams & ParamBit(c.Param)) != 0, set.InUse) << c.Why;
  }
  SetMessagesListHandler(nullptr);
}

TEST_F(RigCommandsTest, SwitchesLeaveOutStatusAndReplies)
{
  const QByteArray text =
      "[STATUS1]\nCommand=(FA;)\nValidate=(FA..;)\n[pmTx]\nCommand=(TX1;)\nReplyLength=4\nValidate=(TX1;)\n";
  // Without the answer check, set commands lose their reply length and validation; the last
  // argument leaves the status sections out.
  const TRigCommands quiet = Load(text, false, true);
  EXPECT_TRUE(quiet.StatusCommands.empty());
  EXPECT_EQ(quiet.SetCommands[pmTx].ReplyLength, 0);
  EXPECT_TRUE(quiet.SetCommands[pmTx].Validate.Bits.IsEmpty());
  // The pmNone slot is filled only by a section with an unknown name, and this text has none.
  EXPECT_FALSE(quiet.SetCommands[pmNone].InUse);
  const TRigCommands checked = Load(text);
  EXPECT_EQ(checked.StatusCommands.size(), 1u);
  EXPECT_EQ(checked.SetCommands[pmTx].ReplyLength, 4);
}

TEST_F(RigCommandsTest, ABadSectionStopsTheReadingThere)
{
  struct TBadCase {
    const char* Why;
    const char* Section;
  };
  const TBadCase cases[] = {
      {"a flag of one part", "[STATUS2]\nCommand=(TX;)\nFlag1=(..1.)\n"},
      {"a value of four parts", "[STATUS2]\nCommand=(TX;)\nValue1=2|3|vfText|1\n"},
      {"a start that is no integer", "[STATUS2]\nCommand=(TX;)\nValue1=x|3|vfText|1|0\n"},
      {"a length that is no integer", "[STATUS2]\nCommand=(TX;)\nReplyLength=four\n"},
      {"a hex pair that is not hex", "[STATUS2]\nCommand=FEFG\n"},
  };
  // The bad STATUS2 stands between good sections, so both sides of the stopping point can be
  // checked. The constructor reports the error itself and still returns a usable object holding
  // what was read.
  for (const TBadCase& c : cases) {
    TestMessages().Clear();
    const TRigCommands rig = Load(QByteArray("[INIT1]\nCommand=(AI0;)\n[STATUS1]\nCommand=(FA;)\n") + c.Section +
                                  "[pmTx]\nCommand=(TX1;)\n");
    ASSERT_EQ(TestMessages().Count(), 1u) << c.Why;
    // Only the end of the text is compared, so whatever precedes it may differ from case to case.
    EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(QStringLiteral("Can not open ") + FileName)) << c.Why;
    EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error")) << c.Why;
    // What came before stays; what came after was never read.
    EXPECT_EQ(rig.InitCommands.size(), 1u) << c.Why;
    // One, not two: the section that failed is not kept in part.
    EXPECT_EQ(rig.StatusCommands.size(), 1u) << c.Why;
    EXPECT_FALSE(rig.SetCommands[pmTx].InUse) << c.Why;
  }
}

TEST_F(RigCommandsTest, AMalformedFlagByteIsReportedAndReadingGoesOn)
{
  // Byte1 has the four parts start, mask, bits and parameter; Byte2 lacks one of the two hex
  // parts.
  const TRigCommands rig =
      Load("[STATUS1]\nCommand=(TX;)\nByte1=2|0F|01|pmTx\nByte2=2|0F|pmRx\n[pmTx]\nCommand=(TX1;)\n");
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(QStringLiteral("Error read FlagByte from CAT-ini file!")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));
  ASSERT_EQ(rig.StatusCommands.size(), 1u);
  // The malformed Byte2 still takes an entry, so the size of FlagBytes does not tell how many were
  // read well.
  ASSERT_EQ(rig.StatusCommands[0].FlagBytes.size(), 2u);
  EXPECT_EQ(rig.StatusCommands[0].FlagBytes[0].Mask, 0x0Fu);
  EXPECT_EQ(rig.StatusCommands[0].FlagBytes[0].ParamID, ParamBit(pmTx));
  // Reading reached the section after the bad one, unlike with a malformed Flag or Value, which
  // ends it.
  EXPECT_TRUE(rig.SetCommands[pmTx].InUse);
}

TEST(RigParamNamesTest, NamesBothWays)
{
  // Names are matched without regard to case but must be complete with their prefix; "Rit" gives
  // pmNone.
  EXPECT_EQ(StrToParam("PMFREQA"), pmFreqA);
  EXPECT_EQ(StrToParam("pmCW_U"), pmCW_U);
  EXPECT_EQ(StrToParam("Rit"), pmNone);
  EXPECT_EQ(ParamToStr(pmVfoSwap), QStringLiteral("pmVfoSwap"));
  EXPECT_EQ(ParamNameToBit("pmVfoAB"), 0x100u);
  EXPECT_EQ(ParamNameToBit("PMUNKNOWN"), StateUnknown);
  // pmNone and PMUNKNOWN share one bit, so the way back from that bit yields only PMUNKNOWN.
  EXPECT_EQ(ParamNameToBit("pmNone"), StateUnknown);
  EXPECT_EQ(ParamBitToName(0x100), QStringLiteral("PMVFOAB"));
  EXPECT_EQ(ParamBitToName(StateUnknown), QStringLiteral("PMUNKNOWN"));
  // 3 has two bits set and so is no single parameter. Its "UNKNOWN" differs from PMUNKNOWN, the
  // name of the unknown bit.
  EXPECT_EQ(ParamBitToName(3), QStringLiteral("UNKNOWN"));
  // The group name drops the sideband and shows the digital modes as RTTY; ModeParamName keeps the
  // suffix. Both give an empty string for a bit that is no mode.
  EXPECT_EQ(ModeGroupName(ParamBit(pmDIG_L)), QStringLiteral("RTTY"));
  EXPECT_EQ(ModeGroupName(ParamBit(pmTx)), QString());
  EXPECT_EQ(ModeParamName(ParamBit(pmDIG_U)), QStringLiteral("RTTY_U"));
  EXPECT_EQ(ModeParamName(ParamBit(pmSSB_L)), QStringLiteral("SSB_L"));
  EXPECT_EQ(ModeParamName(StateUnknown), QString());
}

// The files the program ships: each reads without a message and describes
// a radio that can be followed and tuned.
TEST(ShippedRigFilesTest, EveryFileLoads)
{
  const QDir rigs(TestProgramFolder() + QStringLiteral("/Rigs"));
  const QStringList files = rigs.entryList({QStringLiteral("*.ini")}, QDir::Files);
  // A wrong or empty folder would let the loop below pass without reading a file, so a minimum
  // count is required first.
  ASSERT_GE(files.size(), 20);
  QStringList lines;
  SetMessagesListHandler([&lines](const QString& Text) { lines << Text; });
  for (const QString& file : files) {
    TestMessages().Clear();
    // Answer checks and status sections are both switched on, so that no part of a file is left
    // out of the reading.
    const TRigCommands rig(rigs.filePath(file), true, false);
    EXPECT_EQ(TestMessages().Count(), 0u) << qPrintable(file) << qPrintable(TestMessages().AllText());
    EXPECT_FALSE(rig.StatusCommands.empty()) << qPrintable(file);
    // Either parameter will do, since some radios report the frequency in use and others that of
    // VFO A.
    EXPECT_NE(rig.ReadableParams & (ParamBit(pmFreq) | ParamBit(pmFreqA)), 0u) << qPrintable(file);
    EXPECT_NE(rig.WriteableParams & (ParamBit(pmFreq) | ParamBit(pmFreqA)), 0u) << qPrintable(file);
  }
  SetMessagesListHandler(nullptr);
  // Unknown value formats are reported only as lines, not as message boxes, so this is what
  // catches them, gathered over all the files.
  EXPECT_EQ(lines, QStringList());
}
