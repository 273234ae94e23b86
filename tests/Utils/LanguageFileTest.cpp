/*
 * Checks lists of "text=translation" lines: how they are built, how a text is looked up, how files
 * in several encodings are read and how a language setting becomes a path. Lists come from Entries
 * or from a file, and the expected values show what lookup does with case, blanks and "&".
 * SetLanguageFile changes state that outlasts a call, so the test using it ends by setting an
 * empty name.
 */
#include "Utils/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Fixture = QStringLiteral(ZELQO_SOURCE_DIR "/tests/Utils/data/Language/German.lng");

// Lines go in one by one through AddSortedUnique, so different texts may be given in any order; of
// equal texts the first one given stays.
QStringList Entries(std::initializer_list<const char*> Lines)
{
  QStringList list;
  for (const char* line : Lines) {
    AddSortedUnique(list, QString::fromUtf8(line));
  }
  return list;
}

void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  // ASSERT_TRUE needs a function returning void and leaves only this one, so the calling test goes
  // on after a failure.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

}  // namespace

TEST(LanguageFile, MatchesWholeAndPartialTexts)
{
  const QStringList list = Entries({"Save=Speichern", "Frequency=Frequenz", "save as=Speichern unter", "Log=Logbuch"});
  struct TCase {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"Save", "Speichern"},
      {"  &Save\t", "Speichern"},
      // A whole match ignores letter case, a partial one does not.
      {"SAVE", "Speichern"},
      {"SAVE: all", "SAVE: all"},
      {"Save, file", "Speichern, file"},
      {"Saved", "Saved"},
      {"Frequency: 14 MHz", "Frequenz: 14 MHz"},
      {"Log.", "Logbuch."},
      // The longer entry sorts first and wins.
      {"save as copy", "Speichern unter copy"},
      // No entry: still trimmed and without its first "&".
      {" &Unknown && more ", "Unknown && more"},
      {"   ", ""},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(TranslateText(list, QString::fromUtf8(test.Text)), QString::fromUtf8(test.Expected)) << test.Text;
  }
}

TEST(LanguageFile, KeepsOneLineOfEqualTextsSortedWithoutCase)
{
  const QStringList list = Entries({"b=2", "A=1", "a=1", "C=3"});
  // "a=1" is dropped because "A=1" came first. A sort by character code would put "C" before "b".
  EXPECT_EQ(list, QStringList({"A=1", "b=2", "C=3"}));
}

TEST(LanguageFile, ReadsTheFileInItsEncoding)
{
  QStringList list;
  ASSERT_TRUE(LoadTranslationList(Fixture, list));
  // "SAVE=SPEICHERN" repeats "Save=Speichern" without regard to case.
  EXPECT_EQ(list.size(), 8);
  EXPECT_EQ(TranslateText(list, QStringLiteral("save")), QStringLiteral("Speichern"));

  QTemporaryDir folder;
  const QString utf16 = folder.filePath(QStringLiteral("utf16.lng"));
  QByteArray bytes("\xFF\xFE", 2);
  const QString text = QStringLiteral("Größe=Размер\nZeit=時間");
  // size() counts 16-bit units, hence the factor 2: 20 units give 40 bytes after the two of the
  // mark. utf16() uses the host's byte order, which fits this mark on a little-endian machine.
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  WriteBytes(utf16, bytes);
  EXPECT_EQ(GetTranslatedTextFromFile(utf16, QStringLiteral("größe")), QStringLiteral("Размер"));

  // Old files without a mark in Windows-1252.
  const QString ansi = folder.filePath(QStringLiteral("ansi.lng"));
  // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would be
  // read as one number. The lone "\r" must end the line without becoming part of the value.
  WriteBytes(ansi, QByteArray("Gr\xF6\xDF"
                              "e=Size\r"));
  EXPECT_EQ(GetTranslatedTextFromFile(ansi, QStringLiteral("Größe")), QStringLiteral("Size"));
}

TEST(LanguageFile, MissingFileLeavesTheTextAsItIs)
{
  // Without a file even the blanks and the "&" stay, unlike a lookup that merely finds no entry.
  EXPECT_EQ(GetTranslatedTextFromFile(QStringLiteral("/nonexistent/x.lng"), QStringLiteral(" &Save ")),
            QStringLiteral(" &Save "));
  SetLanguageFile(QString());
  EXPECT_EQ(GetTranslatedText(QStringLiteral("&Save")), QStringLiteral("&Save"));
  SetLanguageFile(Fixture);
  EXPECT_EQ(GetTranslatedText(QStringLiteral("&Save")), QStringLiteral("Speichern"));
  SetLanguageFile(QString());
}

TEST(LanguageFile, LanguageSettingNamesOneFileOfTheLanguageFolder)
{
  EXPECT_EQ(LanguageFileFor(QStringLiteral("/opt/zelqo"), QStringLiteral("German.lng")),
            QStringLiteral("/opt/zelqo/Language/German.lng"));
  // Empty names the folder itself, which is no file; a path leaves nothing.
  EXPECT_TRUE(LanguageFileFor(QStringLiteral("/opt/zelqo"), QString()).isEmpty());
  EXPECT_TRUE(LanguageFileFor(QStringLiteral("/opt/zelqo"), QStringLiteral("../../etc/passwd")).isEmpty());
  EXPECT_FALSE(LanguageFileExists(QDir::tempPath()));
}
