#include "translationeditor/PhraseBook.h"

#include "Utils/FileUtils.h"
#include "Utils/LanguageFile.h"

namespace {

QString NamePart(const QString& Line)
{
  return Line.section(u'=', 0, 0);
}

// The byte-order mark a file of Encoding began with.
QByteArray ByteOrderMark(TTextEncoding Encoding)
{
  switch (Encoding) {
    case teUtf8:
      return QByteArrayLiteral("\xEF\xBB\xBF");
    case teUtf16LE:
      return QByteArrayLiteral("\xFF\xFE");
    case teUtf16BE:
      return QByteArrayLiteral("\xFE\xFF");
    case teNone:
      break;
  }
  return {};
}

}  // namespace

void TPhraseBook::Refresh()
{
  FLines.removeIf([](const QString& Line) { return Line.isEmpty() || Line.startsWith(u';'); });
}

bool TPhraseBook::Load(const QString& FileName)
{
  QByteArray bytes;
  const bool read = ReadFromFile(FileName, bytes) && LoadTranslationList(FileName, FLines);
  FLanFileName = FileName;
  FEncoding = DetectByteOrderMark(bytes);
  FModified = false;
  if (!read) {
    FLines.clear();
  }
  Refresh();
  return read;
}

bool TPhraseBook::Save()
{
  if (FLanFileName.isEmpty()) {
    return false;
  }
  const QString text = FLines.isEmpty() ? QString() : FLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  if (!WriteToFile(FLanFileName, ByteOrderMark(FEncoding) + EncodeText(text, FEncoding))) {
    return false;
  }
  FModified = false;
  return true;
}

bool TPhraseBook::AddFromFile(const QString& FileName)
{
  QStringList added;
  if (!LoadTranslationList(FileName, added)) {
    return false;
  }
  const QStringList names = Names();
  for (const QString& line : added) {
    if (line.isEmpty() || line.startsWith(u';') || names.contains(NamePart(line), Qt::CaseInsensitive)) {
      continue;
    }
    AddSortedUnique(FLines, line);
    FModified = true;
  }
  Refresh();
  return true;
}

void TPhraseBook::Clear()
{
  FModified = FModified || !FLines.isEmpty();
  FLines.clear();
}

QStringList TPhraseBook::Names() const
{
  QStringList names;
  names.reserve(FLines.size());
  for (const QString& line : FLines) {
    names.append(NamePart(line));
  }
  return names;
}

QString TPhraseBook::Translation(int Index) const
{
  return Index >= 0 && Index < FLines.size() ? FLines.at(Index).section(u'=', 1) : QString();
}

int TPhraseBook::Change(int Index, const QString& Text)
{
  if (Index < 0 || Index >= FLines.size()) {
    return -1;
  }
  const QString name = NamePart(FLines.at(Index));
  FLines.removeAt(Index);
  FModified = true;
  if (Text.isEmpty()) {
    return -1;
  }
  return Add(name, Text);
}

int TPhraseBook::Add(const QString& Source, const QString& Translate)
{
  const QString line = Source + u'=' + Translate;
  AddSortedUnique(FLines, line);
  FModified = true;
  Refresh();
  return int(FLines.indexOf(line));
}

int TPhraseBook::Delete(int Index)
{
  if (Index < 0 || Index >= FLines.size()) {
    return -1;
  }
  FLines.removeAt(Index);
  FModified = true;
  return std::min(Index, int(FLines.size()) - 1);
}

int TPhraseBook::FindName(const QString& Text) const
{
  if (Text.isEmpty()) {
    return FLines.isEmpty() ? -1 : 0;
  }
  const QStringList names = Names();
  for (int i = 0; i < names.size(); ++i) {
    if (names.at(i).startsWith(Text, Qt::CaseSensitive)) {
      return i;
    }
  }
  return -1;
}
