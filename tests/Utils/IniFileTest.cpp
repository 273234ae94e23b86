#include "Utils/IniFile.h"

#include "Utils/gui/IniFileWidgets.h"
#include "tests/Utils/IniFileEntries.h"
#include "tests/support/RecordingMessageSink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using testing::HasSubstr;

namespace {

const QString DataDir = QStringLiteral(ZELQO_SOURCE_DIR "/tests/Utils/data/");

QByteArray ReadBytes(const QString& FileName)
{
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FileName.toStdString();
  return file.readAll();
}

void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Bytes);
}

// The lines of a saved file, each still ending with its CR LF.
QList<QByteArray> LinesOf(const QByteArray& Bytes)
{
  QList<QByteArray> lines;
  qsizetype start = 0;
  while (start < Bytes.size()) {
    qsizetype end = Bytes.indexOf("\r\n", start);
    end = end < 0 ? Bytes.size() : end + 2;
    lines.append(Bytes.mid(start, end - start));
    start = end;
  }
  return lines;
}

// Line 2 carries the time of saving; every other byte must match.
void ExpectSameExceptDate(const QByteArray& Actual, const QByteArray& Expected)
{
  const QList<QByteArray> actual = LinesOf(Actual);
  const QList<QByteArray> expected = LinesOf(Expected);
  ASSERT_EQ(actual.size(), expected.size()) << Actual.toStdString();
  for (qsizetype index = 0; index < actual.size(); ++index) {
    if (index == 1) {
      EXPECT_TRUE(actual[index].startsWith("; Created at ")) << actual[index].toStdString();
      EXPECT_TRUE(actual[index].endsWith("\r\n"));
    } else {
      EXPECT_EQ(actual[index], expected[index]) << "line " << index + 1;
    }
  }
}

// Runs Work on Count threads while the main thread keeps its event loop
// going, so message boxes from the workers are answered.
template <typename Work>
void RunOnWorkers(int Count, Work work)
{
  std::atomic<int> running = Count;
  std::vector<std::thread> threads;
  for (int index = 0; index < Count; ++index) {
    threads.emplace_back([&, index] {
      work(index);
      --running;
    });
  }
  while (running > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

class TIniFileTest : public testing::Test {
protected:
  QString PathOf(const QString& Name) const { return FDir.filePath(Name); }

  QTemporaryDir FDir;
};

}  // namespace

// ---- File format ----------------------------------------------------------------

TEST_F(TIniFileTest, LoadAndSaveMatchGoldenFile)
{
  const QString fileName = PathOf(QStringLiteral("settings.ini"));
  ASSERT_TRUE(QFile::copy(DataDir + QStringLiteral("SettingsInput.ini"), fileName));
  TQZIniFile ini(fileName);
  EXPECT_EQ(ini.ReadString(QStringLiteral(""), QStringLiteral("TopKey"), QString()), QStringLiteral("top value"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Key "), QString()), QStringLiteral(" Value"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("a"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("a"), QString()), QStringLiteral("lower"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("a"), QStringLiteral("def")), QStringLiteral("def"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("b"), QString()), QStringLiteral("3"));
  EXPECT_FALSE(ini.Changed());

  ASSERT_TRUE(ini.SaveAnyWay());
  ExpectSameExceptDate(ReadBytes(fileName), ReadBytes(DataDir + QStringLiteral("SettingsGolden.ini")));
}

TEST_F(TIniFileTest, KeysOfTheEmptySectionFollowTheHeaderDirectly)
{
  const QString fileName = PathOf(QStringLiteral("top.ini"));
  TQZIniFile ini{QString()};
  ini.WriteString(QString(), QStringLiteral("Top"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  ASSERT_TRUE(ini.SaveIniFileAs(fileName));
  const QList<QByteArray> lines = LinesOf(ReadBytes(fileName));
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], ";" + QByteArray(59, '-') + "\r\n");
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines.mid(3), (QList<QByteArray>{"Top=1\r\n", "\r\n", "[S]\r\n", "k=v\r\n"}));
}

// Rig description files were written for a reader that trims header lines;
// the settings files keep the exact rule, so a line that only looks like a
// header there stays where it was.
TEST_F(TIniFileTest, HeaderLinesWithBlanksCountOnlyWhereTrimmed)
{
  const QString fileName = PathOf(QStringLiteral("rig.ini"));
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[pmPitch]\r\nCommand=pitch\r\n[pmSplitOn]\t\t\r\nCommand=split\r\n  [pmTx] \r\nCommand=tx\r\n");
  file.close();
  TQZIniFile trimmed(fileName, true);
  trimmed.SaveWhenExit = false;
  EXPECT_EQ(trimmed.ReadString("pmPitch", "Command", ""), QStringLiteral("pitch"));
  EXPECT_EQ(trimmed.ReadString("pmSplitOn", "Command", ""), QStringLiteral("split"));
  EXPECT_EQ(trimmed.ReadString("pmTx", "Command", ""), QStringLiteral("tx"));
  // A reload keeps the rule.
  ASSERT_TRUE(trimmed.ReloadIniFile());
  EXPECT_EQ(trimmed.ReadString("pmSplitOn", "Command", ""), QStringLiteral("split"));

  TQZIniFile exact(fileName);
  exact.SaveWhenExit = false;
  QStringList sections;
  exact.GetSectionList(sections);
  EXPECT_EQ(sections, QStringList{"pmPitch"});
  EXPECT_EQ(exact.ReadString("pmPitch", "Command", ""), QStringLiteral("tx"));
}

TEST_F(TIniFileTest, SectionsWithASlashFromAFileSurviveARewrite)
{
  struct TCase {
    const char* File;
    // One entry the file holds: section, key, value.
    const char* Section;
    const char* Key;
    const char* Value;
  };
  const TCase cases[] = {
      // The key after the first "/" would hold "=", begin a comment or make
      // a section line ("[b/k=]").
      {"[/=]\r\na=1\r\n", "/=", "a", "1"},
      {"[a/b=c]\r\nk=v\r\n", "a/b=c", "k", "v"},
      {"[A/;b]\r\nk=1\r\n", "A/;b", "k", "1"},
      {"[A/[b]\r\nk=]\r\n", "A/[b", "k", "]"},
      {"[/]\r\n=\r\n", "/", "", ""},
      // Saved as "1/Port" under [Rig], which reads back as the same entry.
      {"[Rig]\r\nx=2\r\n[Rig/1]\r\nPort=COM1\r\n", "Rig/1", "Port", "COM1"},
      // "!" sorts before the keys of the empty section, which then need "[]".
      {"top=1\r\n[!]\r\na=2\r\n", "", "top", "1"},
  };
  const QString fileName = PathOf(QStringLiteral("slash.ini"));
  for (const TCase& c : cases) {
    WriteBytes(fileName, c.File);
    TQZIniFile ini(fileName);
    const QStringList read = IniFileEntries(ini);
    ASSERT_TRUE(ini.SaveAnyWay());
    ASSERT_TRUE(ini.ReloadIniFile());
    EXPECT_EQ(IniFileEntries(ini), read) << c.File;
    EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.Section), QString::fromLatin1(c.Key), QStringLiteral("missing")),
              QString::fromLatin1(c.Value))
        << c.File << ReadBytes(fileName).toStdString();
  }
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TIniFileTest, ReadsByByteOrderMarkAndWritesUtf8WithoutMark)
{
  const QString text = QStringLiteral("[Stn]\r\nName=M\u00fcller \u20ac\r\n");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
  };
  QByteArray utf16le = QByteArray("\xFF\xFE", 2);
  QByteArray utf16be = QByteArray("\xFE\xFF", 2);
  for (QChar c : text) {
    utf16le += char(c.unicode() & 0xFF);
    utf16le += char(c.unicode() >> 8);
    utf16be += char(c.unicode() >> 8);
    utf16be += char(c.unicode() & 0xFF);
  }
  const TCase cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-16LE", utf16le},
      {"UTF-16BE", utf16be},
      {"UTF-8 without mark", text.toUtf8()},
      {"Windows-1252", QByteArray("[Stn]\r\nName=M\xFCller \x80\r\n")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = PathOf(QStringLiteral("enc.ini"));
    WriteBytes(fileName, c.Bytes);
    TQZIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Stn"), QStringLiteral("Name"), QString()),
              QStringLiteral("M\u00fcller \u20ac"));
    ASSERT_TRUE(ini.SaveAnyWay());
    const QByteArray saved = ReadBytes(fileName);
    EXPECT_FALSE(saved.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(saved.endsWith("[Stn]\r\nName=M\xC3\xBCller \xE2\x82\xAC\r\n"));
  }
}

TEST_F(TIniFileTest, MissingEmptyAndUnnamedFilesGiveEmptyStores)
{
  WriteBytes(PathOf(QStringLiteral("empty.ini")), QByteArray());
  for (const QString& name : {PathOf(QStringLiteral("missing.ini")), PathOf(QStringLiteral("empty.ini"))}) {
    TQZIniFile ini(name);
    EXPECT_FALSE(ini.SectionExists(QString()));
    EXPECT_TRUE(ini.SaveWhenExit);
    ini.SaveWhenExit = false;
  }
  TQZIniFile unnamed{QString()};
  EXPECT_FALSE(unnamed.SaveWhenExit);
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TIniFileTest, DestructionSavesOnlyAChangedStore)
{
  const QString fileName = PathOf(QStringLiteral("exit.ini"));
  IniWriteBoolTo(fileName, QStringLiteral("Main"), QStringLiteral("Flag"), true);
  EXPECT_TRUE(IniReadBoolFrom(fileName, QStringLiteral("Main"), QStringLiteral("Flag"), false));
  EXPECT_EQ(IniReadStringFrom(fileName, QStringLiteral("Main"), QStringLiteral("Flag"), QString()),
            QStringLiteral("True"));

  // Writing the stored value again is no change, so the file is not rewritten.
  WriteBytes(fileName, "[Main]\nFlag=True\n");
  {
    TQZIniFile ini(fileName);
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Flag"), true);
    EXPECT_FALSE(ini.Changed());
    EXPECT_TRUE(ini.SaveIfChanged());
  }
  EXPECT_EQ(ReadBytes(fileName), QByteArray("[Main]\nFlag=True\n"));
}

TEST_F(TIniFileTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
  const QString fileName = PathOf(QStringLiteral("Sub/Folder/whole.ini"));
  TQZIniFile ini(fileName);
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
  ASSERT_TRUE(ini.SaveAnyWay());
  EXPECT_FALSE(ini.Changed());
  EXPECT_EQ(QDir(PathOf(QStringLiteral("Sub/Folder"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("whole.ini")});
  ini.SaveWhenExit = false;
}

// ---- Typed values, under the C and a German locale ---------------------------------

class TIniTypedTest : public TIniFileTest, public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
  void TearDown() override { QLocale::setDefault(FSavedLocale); }

  // A store holding one key S/K with Text.
  void Store(const QString& Text) { FIni.WriteString(QStringLiteral("S"), QStringLiteral("K"), Text); }

  QLocale FSavedLocale;
  TQZIniFile FIni{QString()};
};

TEST_P(TIniTypedTest, ReadBool)
{
  const std::pair<const char*, bool> cases[] = {{"TRUE", true}, {"true", true},   {"1", true},     {"2", true},
                                                {"0", false},   {"false", false}, {"FaLsE", false}};
  for (const auto& [text, expected] : cases) {
    Store(QString::fromLatin1(text));
    EXPECT_EQ(FIni.ReadBool(QStringLiteral("S"), QStringLiteral("K"), !expected), expected) << text;
  }
  Store(QStringLiteral("yes"));
  EXPECT_TRUE(FIni.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true));
  EXPECT_FALSE(FIni.ReadBool(QStringLiteral("S"), QStringLiteral("K"), false));
  EXPECT_TRUE(FIni.ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
  FIni.WriteBool(QStringLiteral("S"), QStringLiteral("K"), false);
  EXPECT_EQ(FIni.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("False"));
}

TEST_P(TIniTypedTest, ReadIntegerAndItsErrorBox)
{
  const std::pair<const char*, qint32> cases[] = {{"42", 42}, {" -7", -7}, {"$FF", 255}, {"0x10", 16}};
  for (const auto& [text, expected] : cases) {
    Store(QString::fromLatin1(text));
    EXPECT_EQ(FIni.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -1, true), expected) << text;
  }
  EXPECT_EQ(TestMessages().Count(), 0u);

  Store(QStringLiteral("12a"));
  EXPECT_EQ(FIni.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);
  EXPECT_EQ(TestMessages().Count(), 0u);
  EXPECT_EQ(FIni.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 5, true), 5);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::EndsWith("S,K = 12a"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));

  Store(QStringLiteral("FF00"));
  EXPECT_EQ(FIni.ReadIntegerHex(QStringLiteral("S"), QStringLiteral("K"), 0), 0xFF00);
  Store(QStringLiteral("xyz"));
  EXPECT_EQ(FIni.ReadIntegerHex(QStringLiteral("S"), QStringLiteral("K"), 3), 3);
  EXPECT_EQ(TestMessages().Count(), 2u);

  FIni.WriteUInt64(QStringLiteral("S"), QStringLiteral("Hz"), 14074000000ull);
  EXPECT_EQ(FIni.ReadUInt64(QStringLiteral("S"), QStringLiteral("Hz"), 0), 14074000000ull);
  FIni.WriteInt64(QStringLiteral("S"), QStringLiteral("I64"), -5000000000ll);
  EXPECT_EQ(FIni.ReadInt64(QStringLiteral("S"), QStringLiteral("I64"), 0), -5000000000ll);
}

TEST_P(TIniTypedTest, FloatsReadWithEitherSeparatorAndWriteTheLocaleOne)
{
  for (const char* text : {"3,5", "3.5"}) {
    Store(QString::fromLatin1(text));
    EXPECT_DOUBLE_EQ(FIni.ReadFloat(QStringLiteral("S"), QStringLiteral("K"), 0), 3.5) << text;
  }
  Store(QStringLiteral("abc"));
  EXPECT_DOUBLE_EQ(FIni.ReadFloat(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
  FIni.WriteFloat(QStringLiteral("S"), QStringLiteral("K"), 2.5);
  EXPECT_EQ(FIni.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
            QStringLiteral("2") + QLocale().decimalPoint() + QStringLiteral("5"));
  EXPECT_DOUBLE_EQ(FIni.ReadFloat(QStringLiteral("S"), QStringLiteral("K"), 0), 2.5);
}

TEST_P(TIniTypedTest, Colors)
{
  const std::pair<const char*, TColor> cases[] = {
      {"clRed", clRed},         {"clbtnface", clBtnFace}, {"clAliceblue", 0xFFF8F0}, {"$00FF0000", clBlue},
      {"16711680", clBlue},     {"0x0000FF", clRed},      {"#FF0000", clRed},        {"#f00", clRed},
      {"$FF00000F", clBtnFace}, {"-16777201", clBtnFace},
  };
  for (const auto& [text, expected] : cases) {
    Store(QString::fromLatin1(text));
    EXPECT_EQ(FIni.ReadColor(QStringLiteral("S"), QStringLiteral("K"), clNone), expected) << text;
  }
  for (const char* bad : {"nonsense", "#12345", "#GG0000", ""}) {
    Store(QString::fromLatin1(bad));
    EXPECT_EQ(FIni.ReadColor(QStringLiteral("S"), QStringLiteral("K"), clLime), clLime) << bad;
  }
  EXPECT_EQ(FIni.ReadColor(QStringLiteral("S"), QStringLiteral("Missing"), clCream), clCream);
  const std::pair<TColor, const char*> written[] = {
      {clRed, "clRed"}, {clBtnFace, "clBtnFace"}, {0x123456, "$00123456"}, {clNone, "clNone"}, {0x00FFFF00, "clAqua"}};
  for (const auto& [color, text] : written) {
    FIni.WriteColor(QStringLiteral("S"), QStringLiteral("K"), color);
    EXPECT_EQ(FIni.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QString::fromLatin1(text));
  }
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_P(TIniTypedTest, Fonts)
{
  TFontQZ font;
  font.Name = QStringLiteral("Tahoma");
  font.Size = 8;
  font.Style = TFontQZ::fsBold;
  FIni.WriteFont(QStringLiteral("S"), QStringLiteral("K"), font);
  EXPECT_EQ(FIni.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
            QStringLiteral("Tahoma,8,B,0,clWindowText,1"));

  struct TCase {
    const char* Text;
    bool Ok;
    TFontQZ Expected;
  };
  TFontQZ start;
  start.Name = QStringLiteral("Start");
  start.Size = 9;
  start.Pitch = 1;
  start.Charset = 0;
  auto with = [&](auto Change) {
    TFontQZ changed = start;
    Change(changed);
    return changed;
  };
  const TCase cases[] = {
      {"Arial ; 12 ; bius ; 2 ; clRed ; 204", true, with([](TFontQZ& F) {
         F = {QStringLiteral("Arial"),
              12,
              TFontQZ::fsBold | TFontQZ::fsItalic | TFontQZ::fsUnderline | TFontQZ::fsStrikeOut,
              2,
              clRed,
              204};
       })},
      {"Arial,bad,iu", true, with([](TFontQZ& F) {
         F.Name = QStringLiteral("Arial");
         F.Style = TFontQZ::fsItalic | TFontQZ::fsUnderline;
       })},
      {"X,10,B,0,notacolour,204", false, with([](TFontQZ& F) {
         F.Name = QStringLiteral("X");
         F.Size = 10;
         F.Style = TFontQZ::fsBold;
         F.Pitch = 0;
       })},
      {"", true, start},
  };
  for (const TCase& c : cases) {
    Store(QString::fromLatin1(c.Text));
    TFontQZ read = start;
    EXPECT_EQ(FIni.ReadFont(read, QStringLiteral("S"), QStringLiteral("K"), TFontQZ()), c.Ok) << c.Text;
    EXPECT_EQ(read, c.Expected) << c.Text << " gave " << FontToText(read).toStdString();
  }
  TFontQZ read = start;
  EXPECT_TRUE(FIni.ReadFont(read, QStringLiteral("S"), QStringLiteral("Missing"), font));
  EXPECT_EQ(read, font);
}

TEST_P(TIniTypedTest, RectanglesAndPoints)
{
  const QRect def(1, 2, 3, 4);  // Left 1, Top 2, Right 4, Bottom 6
  const std::pair<const char*, QRect> cases[] = {
      {"[10,20,300,400]", QRect(10, 20, 290, 380)},
      {"(10,20,300,400)", QRect(10, 20, 290, 380)},
      {"10, 20, 300, 400", QRect(10, 20, 290, 380)},
      {"{10,20,300,400]", QRect(10, 20, 290, 380)},
      // Parsing stops at the first cut without a ",".
      {"[10,20]", QRect(QPoint(10, 2), QPoint(3, 5))},
      {"1,2,3", QRect(QPoint(1, 2), QPoint(3, 5))},
      {"[x,20,y,400]", QRect(QPoint(1, 20), QPoint(3, 399))},
      {"", def},
      {"abc", def},
  };
  for (const auto& [text, expected] : cases) {
    Store(QString::fromLatin1(text));
    EXPECT_EQ(FIni.ReadRect(QStringLiteral("S"), QStringLiteral("K"), def), expected) << text;
  }
  FIni.WriteRect(QStringLiteral("S"), QStringLiteral("K"), QRect(10, 20, 290, 380));
  EXPECT_EQ(FIni.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("[10,20,300,400]"));
  FIni.WritePoint(QStringLiteral("S"), QStringLiteral("P"), QPoint(-5, 6));
  EXPECT_EQ(FIni.ReadString(QStringLiteral("S"), QStringLiteral("P"), QString()), QStringLiteral("[-5,6]"));
  EXPECT_EQ(FIni.ReadPoint(QStringLiteral("S"), QStringLiteral("P"), QPoint()), QPoint(-5, 6));
  Store(QStringLiteral("7"));
  EXPECT_EQ(FIni.ReadPoint(QStringLiteral("S"), QStringLiteral("K"), QPoint(1, 1)), QPoint(1, 1));
}

INSTANTIATE_TEST_SUITE_P(Locales, TIniTypedTest, testing::Values("C", "de_DE"));

// ---- Strings, lists and sections --------------------------------------------------

TEST_F(TIniFileTest, StringHelpers)
{
  TQZIniFile ini{QString()};
  ini.WriteString(QStringLiteral("S"), QStringLiteral("Q"), QStringLiteral("\"quoted\""));
  EXPECT_EQ(ini.ReadStringWithoutMarks(QStringLiteral("S"), QStringLiteral("Q"), QString()), QStringLiteral("quoted"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("E"), QString());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("def")), QString());
  EXPECT_EQ(ini.ReadChar(QStringLiteral("S"), QStringLiteral("E"), u'x'), u'x');
  ini.WriteChar(QStringLiteral("S"), QStringLiteral("C"), u'Z');
  EXPECT_EQ(ini.ReadChar(QStringLiteral("S"), QStringLiteral("C"), u'x'), u'Z');
  ini.WriteChar(QStringLiteral("S"), QStringLiteral("C"), QChar());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("def")), QString());

  QStringList lines{QStringLiteral("CQ TEST"), QStringLiteral("73")};
  ini.WriteStringsToString(lines, QStringLiteral("Macro"), QStringLiteral("F1"), QStringLiteral("[LF]"));
  EXPECT_EQ(lines, QStringList{QStringLiteral("CQ TEST[LF]73[LF]")});
  EXPECT_EQ(ini.ReadString(QStringLiteral("Macro"), QStringLiteral("F1"), QString()),
            QStringLiteral("CQ TEST[LF]73[LF]"));
  QStringList read;
  ini.ReadStringToStrings(read, QStringLiteral("Macro"), QStringLiteral("F1"), QString(), QStringLiteral("[LF]"));
  EXPECT_EQ(read, (QStringList{QStringLiteral("CQ TEST"), QStringLiteral("73")}));
}

TEST_F(TIniFileTest, WriteListRemovesOldItemsBeyondTheNewCount)
{
  TQZIniFile ini{QString()};
  ini.WriteList(
      QStringLiteral("L"), QStringLiteral("Call"),
      {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
  ini.WriteString(QStringLiteral("L"), QStringLiteral("Other"), QStringLiteral("kept"));
  ini.WriteList(QStringLiteral("L"), QStringLiteral("Call"),
                {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
  QStringList keys;
  ini.ReadSection(QStringLiteral("L"), keys);
  EXPECT_EQ(keys, (QStringList{QStringLiteral("Call=3"), QStringLiteral("Call0=x"), QStringLiteral("Call1=y"),
                               QStringLiteral("Call2=z"), QStringLiteral("Other=kept")}));

  // A form gets the progress caption.
  QObject form;
  ini.WriteList(QStringLiteral("L"), QStringLiteral("F"), {QStringLiteral("1"), QStringLiteral("2")}, &form);
  EXPECT_EQ(form.property("windowTitle").toString(), QStringLiteral("Write rec.: 1/ Total rec.: 2"));
}

TEST_F(TIniFileTest, ReadListsWithDefaults)
{
  TQZIniFile ini{QString()};
  const QStringList defaults{QStringLiteral("d1"), QStringLiteral("d2")};
  QStringList list{QStringLiteral("old")};
  ini.ReadClearList(QStringLiteral("None"), QStringLiteral("L"), list, &defaults, false);
  EXPECT_EQ(list, defaults);

  ini.WriteList(QStringLiteral("S"), QStringLiteral("L"), {});
  ini.ReadClearList(QStringLiteral("S"), QStringLiteral("L"), list, &defaults, false);
  EXPECT_TRUE(list.isEmpty());
  ini.ReadClearList(QStringLiteral("S"), QStringLiteral("L"), list, &defaults, true);
  EXPECT_EQ(list, defaults);

  // The list may be its own default; an empty item is kept, and the list
  // ends at the first item the file lacks.
  ini.WriteString(QStringLiteral("T"), QStringLiteral("L"), QStringLiteral("4"));
  ini.WriteString(QStringLiteral("T"), QStringLiteral("L0"), QString());
  ini.WriteString(QStringLiteral("T"), QStringLiteral("L1"), QStringLiteral("one"));
  ini.WriteString(QStringLiteral("T"), QStringLiteral("L3"), QStringLiteral("after the gap"));
  ini.ReadList(QStringLiteral("T"), QStringLiteral("L"), list, &list, true);
  EXPECT_EQ(list, (QStringList{QStringLiteral("d1"), QStringLiteral("d2"), QString(), QStringLiteral("one")}));
  ini.ReadClearList(QStringLiteral("None"), QStringLiteral("L"), list, &list, false);
  EXPECT_EQ(list.size(), 4);
}

TEST_F(TIniFileTest, ADamagedListCountReadsOnlyTheItemsThere)
{
  const QString file = PathOf(QStringLiteral("huge.ini"));
  for (const char* count : {"100000000", "2147483647"}) {
    WriteBytes(file, QByteArray("[Recent]\r\nL=") + count + "\r\nL0=first\r\nL1=second\r\n");
    const TQZIniFile ini(file);
    QStringList list;
    ini.ReadClearList(QStringLiteral("Recent"), QStringLiteral("L"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("first"), QStringLiteral("second")})) << count;
  }
}

TEST_F(TIniFileTest, Sections)
{
  TQZIniFile ini{QString()};
  for (const char* section : {"Rotor10", "Main", "main", "Rotor1"}) {
    for (const char* key : {"Port", "Speed", "Name"}) {
      ini.WriteString(QString::fromLatin1(section), QString::fromLatin1(key),
                      QString::fromLatin1(section) + u'.' + QString::fromLatin1(key));
    }
  }
  QStringList sections;
  ini.GetSectionList(sections, Qt::CaseSensitive);
  EXPECT_EQ(sections, (QStringList{QStringLiteral("Main"), QStringLiteral("Rotor1"), QStringLiteral("Rotor10"),
                                   QStringLiteral("main")}));
  ini.GetSectionList(sections);
  EXPECT_EQ(sections, (QStringList{QStringLiteral("Main"), QStringLiteral("Rotor1"), QStringLiteral("Rotor10")}));

  ini.RenameSection(QStringLiteral("Rotor10"), QStringLiteral("Rotor9"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Rotor10")));
  for (const char* key : {"Port", "Speed", "Name"}) {
    EXPECT_EQ(ini.ReadString(QStringLiteral("Rotor9"), QString::fromLatin1(key), QString()),
              QStringLiteral("Rotor10.") + QString::fromLatin1(key));
  }
  EXPECT_EQ(ini.ReadString(QStringLiteral("Rotor1"), QStringLiteral("Port"), QString()), QStringLiteral("Rotor1.Port"));

  TQZIniFile other{QString()};
  other.WriteString(QStringLiteral("Copy"), QStringLiteral("Old"), QStringLiteral("gone"));
  other.CopySection(ini, QStringLiteral("Rotor9"), QStringLiteral("Copy"), true);
  QStringList copied;
  other.ReadSection(QStringLiteral("Copy"), copied);
  EXPECT_EQ(copied, (QStringList{QStringLiteral("Name=Rotor10.Name"), QStringLiteral("Port=Rotor10.Port"),
                                 QStringLiteral("Speed=Rotor10.Speed")}));

  ini.EraseSection(QStringLiteral("Main"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Main")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("main")));
  ini.DeleteString(QStringLiteral("main"), QStringLiteral("Port"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("Port"), QStringLiteral("def")),
            QStringLiteral("def"));
}

TEST_F(TIniFileTest, CopyFromAndToOtherFilesKeepTheStoresOwnFile)
{
  const QString own = PathOf(QStringLiteral("own.ini"));
  const QString other = PathOf(QStringLiteral("other.ini"));
  WriteBytes(other, "[O]\nk=other\n");
  TQZIniFile ini(own);
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));

  // A copy elsewhere leaves the store's own file still to be saved.
  ASSERT_TRUE(ini.CopyToFile(PathOf(QStringLiteral("copy.ini"))));
  EXPECT_TRUE(ini.Changed());
  EXPECT_EQ(ini.FileName(), own);

  ASSERT_TRUE(ini.CopyFromFile(other));
  EXPECT_EQ(ini.FileName(), own);
  EXPECT_EQ(ini.ReadString(QStringLiteral("O"), QStringLiteral("k"), QString()), QStringLiteral("other"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QString());
  ASSERT_TRUE(ini.SaveIfChanged());
  EXPECT_TRUE(ReadBytes(own).endsWith("[O]\r\nk=other\r\n"));
}

// ---- Refused writes and failed saves --------------------------------------------------

TEST_F(TIniFileTest, WritesThatWouldNotSurviveAReloadAreRefused)
{
  TQZIniFile ini{QString()};
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
  struct TCase {
    const char* Section;
    const char* Ident;
    const char* Value;
  };
  const TCase cases[] = {
      {"Rig/1", "Port", "COM1"}, {"A", "k", "two\r\nlines"}, {"A", "k=x", "v"}, {"A", ";k", "v"}, {"A\n[B]", "k", "v"},
  };
  for (const TCase& c : cases) {
    ini.WriteString(QString::fromLatin1(c.Section), QString::fromLatin1(c.Ident), QString::fromLatin1(c.Value));
  }
  ini.RenameSection(QStringLiteral("A"), QStringLiteral("New/Name"));
  ini.WriteList(QStringLiteral("A"), QStringLiteral("L"), {QStringLiteral("ok"), QStringLiteral("bad\n")});

  ASSERT_EQ(TestMessages().Count(), std::size(cases) + 2);
  const TRecordedMessage first = TestMessages().Messages()[0];
  EXPECT_EQ(first.Caption, QStringLiteral("Error!"));
  EXPECT_THAT(first.Text.toStdString(), HasSubstr("Rig/1,Port"));
  EXPECT_THAT(first.Text.toStdString(), HasSubstr("\"/\""));
  QStringList sections;
  ini.GetSectionList(sections);
  EXPECT_EQ(sections, QStringList{QStringLiteral("A")});
  QStringList keys;
  ini.ReadSection(QStringLiteral("A"), keys);
  EXPECT_EQ(keys, QStringList{QStringLiteral("k=v")});
}

TEST_F(TIniFileTest, FailedSaveKeepsTheChangeAndReportsIt)
{
  WriteBytes(PathOf(QStringLiteral("plainfile")), "x");
  const QString good = PathOf(QStringLiteral("good.ini"));
  const QString cases[] = {
      PathOf(QStringLiteral("plainfile/sub/settings.ini")),  // the folder can't be made
      QStringLiteral("/proc/zelqo-settings.ini"),            // the file can't be written
  };
  for (const QString& bad : cases) {
    SCOPED_TRACE(bad.toStdString());
    TestMessages().Clear();
    TQZIniFile ini(good);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(ini.SaveIniFileAs(bad));
    EXPECT_TRUE(ini.Changed());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    EXPECT_GE(TestMessages().Count(), 1u);
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(bad.toStdString()));
    EXPECT_FALSE(ini.SaveIfChanged());
    EXPECT_FALSE(ini.CopyToFile(bad));

    // The next save to a good place writes the kept change.
    EXPECT_TRUE(ini.SaveIniFileAs(good));
    EXPECT_FALSE(ini.Changed());
    EXPECT_EQ(IniReadStringFrom(good, QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    QFile::remove(good);
  }
}

// ---- Threads -------------------------------------------------------------------------

TEST_F(TIniFileTest, EightThreadsReadAndWriteOneStore)
{
  const QString fileName = PathOf(QStringLiteral("threads.ini"));
  TQZIniFile ini(fileName);
  ini.WriteString(QStringLiteral("Shared"), QStringLiteral("Bad"), QStringLiteral("not a number"));
  constexpr int threads = 8;
  constexpr int rounds = 300;
  RunOnWorkers(threads, [&](int Index) {
    const QString own = QStringLiteral("Thread%1").arg(Index);
    for (int round = 0; round < rounds; ++round) {
      ini.WriteInteger(own, QStringLiteral("Key%1").arg(round % 50), round);
      ini.WriteString(QStringLiteral("Shared"), QStringLiteral("Last"), own);
      ini.ReadInteger(QStringLiteral("Thread%1").arg((Index + 1) % threads), QStringLiteral("Key1"), 0);
      ini.ReadString(QStringLiteral("Shared"), QStringLiteral("Last"), QString());
      if (round % 50 == 0) {
        QStringList keys;
        ini.ReadSection(own, keys);
        ini.WriteList(own, QStringLiteral("List"), keys);
        ini.SectionExists(QStringLiteral("Shared"));
      }
      if (Index == 0 && round % 100 == 0) {
        ini.SaveAnyWay();
        // A bad number's box is answered by the main thread while the
        // others go on using the store.
        ini.ReadInteger(QStringLiteral("Shared"), QStringLiteral("Bad"), 0, true);
      }
    }
  });
  for (int index = 0; index < threads; ++index) {
    for (int key = 0; key < 50; ++key) {
      EXPECT_EQ(ini.ReadInteger(QStringLiteral("Thread%1").arg(index), QStringLiteral("Key%1").arg(key), -1),
                250 + key);
    }
  }
  EXPECT_EQ(TestMessages().Count(), 3u);
  ASSERT_TRUE(ini.SaveAnyWay());
  TQZIniFile reloaded(fileName);
  EXPECT_EQ(reloaded.ReadInteger(QStringLiteral("Thread7"), QStringLiteral("Key49"), -1), 299);
}

// ---- Check lists and combo boxes --------------------------------------------------------

TEST(IniFileWidgets, CheckListsAndComboBoxes)
{
  TQZIniFile ini{QString()};
  QListWidget list;
  for (const char* text : {"20m", "40M", "80m", "160m"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(text), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  list.item(1)->setCheckState(Qt::Checked);
  list.item(3)->setCheckState(Qt::Checked);
  EXPECT_EQ(WriteCheckListBox(ini, QStringLiteral("Bands"), QStringLiteral("B"), &list), 2);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Bands"), QStringLiteral("B1"), QString()), QStringLiteral("160m"));

  ini.WriteList(QStringLiteral("Bands"), QStringLiteral("B"), {QStringLiteral("40m"), QStringLiteral("20M")});
  EXPECT_EQ(ReadCheckListBox(ini, QStringLiteral("Bands"), QStringLiteral("B"), &list), 2);
  EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list.item(3)->checkState(), Qt::Checked);  // left as it was

  QLocale saved;
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  QListWidget numbers;
  for (const char* text : {"1,8", "3,5", "7"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(text), &numbers);
    item->setCheckState(Qt::Unchecked);
  }
  ini.WriteList(QStringLiteral("F"), QStringLiteral("N"), {QStringLiteral("3.5"), QStringLiteral("7")});
  ReadFloatCheckListBox(ini, QStringLiteral("F"), QStringLiteral("N"), &numbers, u'.');
  QLocale::setDefault(saved);
  EXPECT_EQ(numbers.item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(numbers.item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(numbers.item(2)->checkState(), Qt::Checked);

  QComboBox box;
  box.addItems({QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("FT8")});
  ini.WriteString(QStringLiteral("C"), QStringLiteral("Mode"), QStringLiteral("ssb"));
  EXPECT_EQ(ReadComboBox(ini, QStringLiteral("C"), QStringLiteral("Mode"), QString(), &box, false),
            QStringLiteral("ssb"));
  EXPECT_EQ(box.currentIndex(), 1);
  ReadComboBox(ini, QStringLiteral("C"), QStringLiteral("Missing"), QStringLiteral("RTTY"), &box, false);
  EXPECT_EQ(box.currentIndex(), -1);
  ReadComboBox(ini, QStringLiteral("C"), QStringLiteral("Missing"), QStringLiteral("RTTY"), &box, true);
  EXPECT_EQ(box.currentIndex(), 0);
  box.setEditable(true);
  ReadComboBox(ini, QStringLiteral("C"), QStringLiteral("Missing"), QStringLiteral("RTTY"), &box, true);
  EXPECT_EQ(box.currentText(), QStringLiteral("RTTY"));
}
