#include "Utils/LanguageFile.h"

#include "Utils/FileUtils.h"
#include "platform/StoredPath.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString CurrentLanguageFile;

bool LessNoCase(const QString& Left, const QString& Right)
{
  return QString::compare(Left, Right, Qt::CaseInsensitive) < 0;
}

// Blanks and control characters, as the system trims them.
bool IsTrimmed(QChar Char)
{
  return Char.unicode() <= u' ';
}

QString TrimControls(const QString& Text)
{
  qsizetype first = 0;
  qsizetype last = Text.size();
  while (first < last && IsTrimmed(Text.at(first))) {
    ++first;
  }
  while (last > first && IsTrimmed(Text.at(last - 1))) {
    --last;
  }
  return Text.mid(first, last - first);
}

bool IsPartialMatchEnd(QChar Char)
{
  return Char == u' ' || Char == u'.' || Char == u',' || Char == u':';
}

// Splits an entry at its first "="; false for a line without one (or with
// an empty name), which no text matches.
bool SplitEntry(const QString& Line, QString& Name, QString& Translation)
{
  const qsizetype equals = Line.indexOf(u'=');
  if (equals <= 0) {
    return false;
  }
  Name = Line.left(equals);
  Translation = Line.mid(equals + 1);
  return true;
}

}  // namespace

void AddSortedUnique(QStringList& List, const QString& Line)
{
  const auto place = std::lower_bound(List.begin(), List.end(), Line, LessNoCase);
  if (place != List.end() && QString::compare(*place, Line, Qt::CaseInsensitive) == 0) {
    return;
  }
  List.insert(place, Line);
}

bool LoadTranslationList(const QString& FileName, QStringList& List)
{
  List.clear();
  QString text;
  if (!LanguageFileExists(FileName) || !ReadTextFromFile(FileName, teNone, text)) {
    return false;
  }
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
    AddSortedUnique(List, line);
  }
  return true;
}

QString TranslateText(const QStringList& List, const QString& Text)
{
  QString key = TrimControls(Text);
  const qsizetype accelerator = key.indexOf(u'&');
  if (accelerator >= 0) {
    key.remove(accelerator, 1);
  }
  if (key.isEmpty()) {
    return key;
  }
  QString name;
  QString translation;
  for (const QString& line : List) {
    if (SplitEntry(line, name, translation) && QString::compare(name, key, Qt::CaseInsensitive) == 0) {
      return translation;
    }
  }
  for (const QString& line : List) {
    if (SplitEntry(line, name, translation) && name.size() < key.size() && key.startsWith(name, Qt::CaseSensitive) &&
        IsPartialMatchEnd(key.at(name.size()))) {
      return translation + key.mid(name.size());
    }
  }
  return key;
}

QString GetTranslatedTextFromFile(const QString& FileName, const QString& Text)
{
  QStringList list;
  if (!LoadTranslationList(FileName, list)) {
    return Text;
  }
  return TranslateText(list, Text);
}

QString GetTranslatedText(const QString& Text)
{
  return GetTranslatedTextFromFile(CurrentLanguageFile, Text);
}

void SetLanguageFile(const QString& FileName)
{
  CurrentLanguageFile = FileName;
}

QString LanguageFile()
{
  return CurrentLanguageFile;
}

QString LanguageFileFor(const QString& ProgramFolder, const QString& Value)
{
  return SafeChildPath(IncludeTrailingSlash(ProgramFolder) + QStringLiteral("Language"), Value);
}

bool LanguageFileExists(const QString& FileName)
{
  return !FileName.isEmpty() && QFileInfo(FileName).isFile();
}
