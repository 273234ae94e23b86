// Feeds arbitrary bytes as a settings file to the settings store: the
// typed reads of every entry, the list read, and a save and reload that must
// give back every entry unchanged (a rewrite never loses a setting). A bad
// file must never crash, overread or allocate what it does not hold.

#include "Utils/IniFile.h"
#include "fuzz/FuzzSupport.h"
#include "tests/Utils/IniFileEntries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The entries with texts as UTF-8 can hold them: a lone UTF-16 surrogate of
// a UTF-16 file becomes U+FFFD when written, which is no loss of an entry.
QStringList EntriesOf(const TQZIniFile& Ini)
{
  QStringList entries = IniFileEntries(Ini);
  for (QString& entry : entries) {
    entry = QString::fromUtf8(entry.toUtf8());
  }
  return entries;
}

// Each typed read of one entry; bad texts give the defaults.
void ReadTyped(const TQZIniFile& Ini, const QString& Section, const QString& Key)
{
  Ini.ReadInteger(Section, Key, 0, true);
  Ini.ReadInt64(Section, Key, 0, true);
  Ini.ReadUInt64(Section, Key, 0, true);
  Ini.ReadIntegerHex(Section, Key, 0);
  Ini.ReadColor(Section, Key, 0);
  Ini.ReadBool(Section, Key, false);
  Ini.ReadFloat(Section, Key, 0);
  Ini.ReadRect(Section, Key, QRect(1, 2, 3, 4));
  Ini.ReadPoint(Section, Key, QPoint(1, 2));
  Ini.ReadStringWithoutMarks(Section, Key, QString());
  TFontQZ font;
  Ini.ReadFont(font, Section, Key, font);
  QStringList list;
  Ini.ReadClearList(Section, Key, list);
  Ini.ReadStringToStrings(list, Section, Key, QString(), QStringLiteral("[LF]"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QString file = WriteScratchFile(QStringLiteral("settings.ini"), Data, Size);
  TQZIniFile ini(file);
  ini.SaveWhenExit = false;
  const QStringList read = EntriesOf(ini);
  QStringList sections;
  ini.GetSectionList(sections, Qt::CaseSensitive);
  for (const QString& section : sections) {
    QStringList lines;
    ini.ReadSection(section, lines);
    for (const QString& line : lines) {
      ReadTyped(ini, section, line.left(line.indexOf(u'=')));
    }
  }
  if (!ini.SaveIniFileAs(ScratchPath(QStringLiteral("saved.ini"))) || !ini.ReloadIniFile()) {
    std::abort();
  }
  if (EntriesOf(ini) != read) {
    qFatal("A settings file lost entries when it was rewritten");
  }
  return 0;
}
