#include "Utils/IniFile.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/PropertyPersistence.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <mutex>

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

const QString LineEnd = QStringLiteral("\r\n");

// Texts the store shares between threads are copied by the inline copy
// constructor and swapped in, rather than by QString's copy assignment, which
// lives in the Qt library where ThreadSanitizer can't see its reference count.
void AssignShared(QString& Target, const QString& Source)
{
  QString copy(Source);
  Target.swap(copy);
}

// Names are ordered by UTF-16 code unit, case-sensitive; a prefix sorts
// first. QStringView::compare orders by code unit, not by code point.
bool NameLess(QStringView A, QStringView B)
{
  return A.compare(B, Qt::CaseSensitive) < 0;
}

bool EntryLess(const TNameValueRec& Entry, QStringView Name)
{
  return NameLess(Entry.FName, Name);
}

bool IsLineBreakOrNul(QChar Char)
{
  return Char == u'\r' || Char == u'\n' || Char == u'\0';
}

bool HoldsLineBreak(const QString& Text)
{
  return std::any_of(Text.begin(), Text.end(), IsLineBreakOrNul);
}

// Why a write of these names and value would not survive a reload; empty
// when it would.
QString EntryProblem(const QString& Section, const QString& Ident, const QString& Value)
{
  if (Section.contains(u'/')) {
    return QStringLiteral("the section name may not contain \"/\"");
  }
  if (HoldsLineBreak(Section) || HoldsLineBreak(Ident) || HoldsLineBreak(Value)) {
    return QStringLiteral("names and values may not contain a line break");
  }
  if (Ident.contains(u'=') || Ident.startsWith(u';')) {
    return QStringLiteral("the key may not contain \"=\" nor begin with \";\"");
  }
  return {};
}

// True when Line is a section header: "[" name "]" as the whole line, or,
// with TrimHeaderLines, with blanks and tabs around it; Name is the name.
bool ReadSectionHeader(QStringView Line, bool TrimHeaderLines, QString& Name)
{
  const QStringView header = TrimHeaderLines ? Line.trimmed() : Line;
  if (header.size() < 2 || header.front() != u'[' || header.back() != u']') {
    return false;
  }
  Name = header.mid(1, header.size() - 2).toString();
  return true;
}

// One settings line: a section header, a "Key=Value" entry, or nothing.
void ParseLine(QStringView Line, bool TrimHeaderLines, QString& Section, std::vector<TNameValueRec>& Entries)
{
  if (Line.isEmpty() || Line.front() == u';') {
    return;
  }
  if (ReadSectionHeader(Line, TrimHeaderLines, Section)) {
    return;
  }
  const qsizetype equals = Line.indexOf(u'=');
  if (equals < 0) {
    return;
  }
  QString name = Section + u'/';
  name += Line.left(equals);
  Entries.push_back({std::move(name), Line.mid(equals + 1).toString()});
}

// The entries of a settings text, sorted by name; of a name given twice the
// value that came last in the file is kept.
std::vector<TNameValueRec> ParseEntries(QStringView Text, bool TrimHeaderLines)
{
  const qsizetype nul = Text.indexOf(QChar(u'\0'));
  if (nul >= 0) {
    Text = Text.left(nul);
  }
  std::vector<TNameValueRec> entries;
  QString section;
  qsizetype start = 0;
  while (start < Text.size()) {
    qsizetype end = start;
    while (end < Text.size() && Text[end] != u'\r' && Text[end] != u'\n') {
      ++end;
    }
    ParseLine(Text.mid(start, end - start), TrimHeaderLines, section, entries);
    start = end + ((end + 1 < Text.size() && Text[end] == u'\r' && Text[end + 1] == u'\n') ? 2 : 1);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TNameValueRec& A, const TNameValueRec& B) { return NameLess(A.FName, B.FName); });
  // Of each run of equal names keep the last, which came last in the file.
  auto kept = entries.begin();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (kept != entries.begin() && (kept - 1)->FName == it->FName) {
      *(kept - 1) = std::move(*it);
    } else {
      *kept++ = std::move(*it);
    }
  }
  entries.erase(kept, entries.end());
  return entries;
}

// True when the line Key + "=" + Value reads back as this key and value.
bool ReadsBackAsEntry(QStringView Key, QStringView Value)
{
  if (Key.contains(u'=') || Key.startsWith(u';')) {
    return false;
  }
  // A line that opens with "[" and closes with "]" is a section header.
  return !(Key.startsWith(u'[') && Value.endsWith(u']'));
}

// Where an entry's name is cut into the section and the key it is saved
// under. Section names read from a file may hold "/" themselves ("[/=]"), so
// the first "/" is taken only when the key after it reads back whole; else
// the first later "/" that gives such a key, which the file's own section
// line guarantees. The reloaded entry has the same name either way.
qsizetype SectionEndOf(QStringView Name, QStringView Value)
{
  const qsizetype first = Name.indexOf(u'/');
  for (qsizetype slash = first; slash >= 0; slash = Name.indexOf(u'/', slash + 1)) {
    if (ReadsBackAsEntry(Name.mid(slash + 1), Value)) {
      return slash;
    }
  }
  return first;
}

QString HeaderText()
{
  const QString dashes = u';' + QString(59, u'-');
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  return dashes + LineEnd + QStringLiteral("; Created at ") + locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(now.time(), QLocale::LongFormat) + LineEnd + dashes + LineEnd;
}

// Cuts Text at its next ","; false when there is none.
bool CutAtComma(QString& Rest, QString& Part)
{
  const qsizetype comma = Rest.indexOf(u',');
  if (comma < 0) {
    return false;
  }
  Part = Rest.left(comma).trimmed();
  Rest = Rest.mid(comma + 1);
  return true;
}

void TakeStrictInteger(const QString& Text, int& Value)
{
  qint32 parsed = 0;
  if (TryStrToIntStrict(Text, parsed)) {
    Value = parsed;
  }
}

// "[a,b,c,d]" (any of the brackets "([{" and ")]}", or none) into Values;
// parts that are missing or bad keep their value. Parsing stops at the first
// cut without a ","; the last value takes the trimmed rest.
void TextToIntegers(QString Text, int* Values, int Count)
{
  static const QString opening = QStringLiteral("([{");
  static const QString closing = QStringLiteral(")]}");
  if (Text.size() >= 2 && opening.contains(Text.front()) && closing.contains(Text.back())) {
    Text = Text.mid(1, Text.size() - 2);
  }
  QString part;
  for (int index = 0; index < Count - 1; ++index) {
    if (!CutAtComma(Text, part)) {
      return;
    }
    TakeStrictInteger(part, Values[index]);
  }
  TakeStrictInteger(Text.trimmed(), Values[Count - 1]);
}

// True when Key is Ident followed by a list index below Count, written as
// the list writes it (decimal, no sign, no leading zero).
bool IsListItemKey(QStringView Key, QStringView Ident, int Count)
{
  if (!Key.startsWith(Ident)) {
    return false;
  }
  const QStringView digits = Key.mid(Ident.size());
  if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == u'0') ||
      !std::all_of(digits.begin(), digits.end(), [](QChar Char) { return Char >= u'0' && Char <= u'9'; })) {
    return false;
  }
  return digits.toLongLong() < Count;
}

}  // namespace

TQZIniFile::TQZIniFile(const QString& AFileName) : TQZIniFile(AFileName, false) {}

TQZIniFile::TQZIniFile(const QString& AFileName, bool TrimHeaderLines) : FTrimHeaderLines(TrimHeaderLines)
{
  if (!AFileName.isEmpty()) {
    LoadNewIniFile(AFileName, false);
    SaveWhenExit = true;
  }
  FChanged = false;
}

TQZIniFile::~TQZIniFile()
{
  if (SaveWhenExit && !FileName().isEmpty()) {
    SaveIfChanged();
  }
}

QString TQZIniFile::FileName() const
{
  const TLock lock(FLock);
  return FFileName;
}

bool TQZIniFile::Changed() const
{
  const TLock lock(FLock);
  return FChanged;
}

// ---- Files -------------------------------------------------------------------

bool TQZIniFile::LoadNewIniFile(const QString& AFileName, bool SaveCurrIniFile)
{
  // A failed save is reported, but the caller asked for the other file.
  const bool saved = !SaveCurrIniFile || SaveIfChanged();
  QByteArray bytes;
  bool read = true;
  if (!AFileName.isEmpty() && GetFileSize64(AFileName) > 0) {
    read = ReadFromFile(AFileName, bytes);
  }
  std::vector<TNameValueRec> entries;
  if (read) {
    entries = ParseEntries(DecodeTextFile(bytes), FTrimHeaderLines);
  }
  const TLock lock(FLock);
  FNameValueRec = std::move(entries);
  AssignShared(FFileName, AFileName);
  return saved && read;
}

bool TQZIniFile::ReloadIniFile()
{
  return LoadNewIniFile(FileName(), false);
}

bool TQZIniFile::CopyFromFile(const QString& AFileName)
{
  const QString ownName = FileName();
  const bool read = LoadNewIniFile(AFileName, false);
  const TLock lock(FLock);
  AssignShared(FFileName, ownName);
  return read;
}

bool TQZIniFile::SaveIfChanged()
{
  return !Changed() || SaveAnyWay();
}

bool TQZIniFile::SaveAnyWay()
{
  return WriteFileAs(FileName(), true);
}

bool TQZIniFile::SaveIniFileAs(const QString& AFileName)
{
  {
    const TLock lock(FLock);
    AssignShared(FFileName, AFileName);
  }
  return SaveAnyWay();
}

bool TQZIniFile::CopyToFile(const QString& AFileName)
{
  return WriteFileAs(AFileName, false);
}

void TQZIniFile::Clear()
{
  const TLock lock(FLock);
  FNameValueRec.clear();
}

QString TQZIniFile::BuildFileText() const
{
  QString text = HeaderText();
  text.reserve(text.size() + static_cast<qsizetype>(FNameValueRec.size()) * 32);
  QStringView lastSection;
  for (const TNameValueRec& entry : FNameValueRec) {
    const QStringView name(entry.FName);
    const qsizetype slash = SectionEndOf(name, entry.FValue);
    const QStringView section = name.left(slash);
    if (section != lastSection) {
      text += LineEnd;
      text += u'[';
      text += section;
      text += u']';
      text += LineEnd;
      lastSection = section;
    }
    text += name.mid(slash + 1);
    text += u'=';
    text += entry.FValue;
    text += LineEnd;
  }
  return text;
}

// The text is made under the lock, the disk is written outside it.
bool TQZIniFile::WriteFileAs(const QString& AFileName, bool ClearsChanged)
{
  QString text;
  quint64 changeCount = 0;
  {
    const TLock lock(FLock);
    text = BuildFileText();
    changeCount = FChangeCount;
  }
  if (ForceFolder(GetFolderOf(AFileName)) == 2) {
    MSG(QStringLiteral("Can not create file ") + AFileName, QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  if (!WriteTextToFile(AFileName, text, teNone, false)) {
    return false;
  }
  if (ClearsChanged) {
    const TLock lock(FLock);
    if (FChangeCount == changeCount) {
      FChanged = false;
    }
  }
  return true;
}

// ---- Look-ups (the caller holds FLock) ----------------------------------------

QString TQZIniFile::EntryName(const QString& Section, const QString& Ident)
{
  return Section + u'/' + Ident;
}

bool TQZIniFile::GetNameIndex(const QString& Name, int& Index) const
{
  const auto it = std::lower_bound(FNameValueRec.begin(), FNameValueRec.end(), QStringView(Name), EntryLess);
  Index = static_cast<int>(it - FNameValueRec.begin());
  return it != FNameValueRec.end() && it->FName == Name;
}

int TQZIniFile::FindSectionIndex(const QString& Section) const
{
  const QString prefix = Section + u'/';
  // Every name that begins with the prefix sorts at or after it, and they
  // stand together, so the first of them is the lower bound of the prefix.
  const auto it = std::lower_bound(FNameValueRec.begin(), FNameValueRec.end(), QStringView(prefix), EntryLess);
  const int index = static_cast<int>(it - FNameValueRec.begin());
  return SectionStartsAt(index, prefix) ? index : -1;
}

bool TQZIniFile::SectionStartsAt(int Index, const QString& Prefix) const
{
  return Index >= 0 && Index < static_cast<int>(FNameValueRec.size()) &&
         FNameValueRec[static_cast<size_t>(Index)].FName.startsWith(Prefix);
}

void TQZIniFile::SetChangedLocked()
{
  FChanged = true;
  ++FChangeCount;
}

// ---- Single values ----------------------------------------------------------

bool TQZIniFile::CheckEntry(const QString& Section, const QString& Ident, const QString& Value)
{
  const QString problem = EntryProblem(Section, Ident, Value);
  if (problem.isEmpty()) {
    return true;
  }
  MSG(QStringLiteral("The setting ") + Section + u',' + Ident + QStringLiteral(" was not written: ") + problem + u'.',
      QStringLiteral("Error!"), mbOK | mbIconError);
  return false;
}

void TQZIniFile::WriteStringLocked(const QString& Name, const QString& Value)
{
  int index = 0;
  if (GetNameIndex(Name, index)) {
    TNameValueRec& entry = FNameValueRec[static_cast<size_t>(index)];
    if (entry.FValue != Value) {
      AssignShared(entry.FValue, Value);
      SetChangedLocked();
    }
    return;
  }
  FNameValueRec.insert(FNameValueRec.begin() + index, TNameValueRec{Name, Value});
  SetChangedLocked();
}

void TQZIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
  if (!CheckEntry(Section, Ident, Value)) {
    return;
  }
  const TLock lock(FLock);
  WriteStringLocked(EntryName(Section, Ident), Value);
}

bool TQZIniFile::TryReadString(const QString& Section, const QString& Ident, QString& Value) const
{
  const QString name = EntryName(Section, Ident);
  const TLock lock(FLock);
  int index = 0;
  if (!GetNameIndex(name, index)) {
    return false;
  }
  AssignShared(Value, FNameValueRec[static_cast<size_t>(index)].FValue);
  return true;
}

QString TQZIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
  QString value;
  return TryReadString(Section, Ident, value) ? value : Default;
}

void TQZIniFile::DeleteString(const QString& Section, const QString& Ident)
{
  const QString name = EntryName(Section, Ident);
  const TLock lock(FLock);
  int index = 0;
  if (GetNameIndex(name, index)) {
    FNameValueRec.erase(FNameValueRec.begin() + index);
    SetChangedLocked();
  }
}

QString TQZIniFile::ReadStringWithoutMarks(const QString& Section, const QString& Ident, const QString& Default) const
{
  const QString value = ReadString(Section, Ident, Default);
  if (!value.isEmpty() && value.front() == u'"' && value.back() == u'"') {
    return value.mid(1, std::max<qsizetype>(0, value.size() - 2));
  }
  return value;
}

void TQZIniFile::WriteStringsToString(QStringList& Strings, const QString& Section, const QString& Ident,
                                      const QString& Delim)
{
  QString joined;
  for (const QString& line : Strings) {
    joined += line + Delim;
  }
  WriteString(Section, Ident, joined);
  Strings.clear();
  if (!joined.isEmpty()) {
    Strings.append(joined);
  }
}

void TQZIniFile::ReadStringToStrings(QStringList& Strings, const QString& Section, const QString& Ident,
                                     const QString& Default, const QString& Delim) const
{
  QString text = ReadString(Section, Ident, Default);
  if (!Delim.isEmpty()) {
    text.replace(Delim, QStringLiteral("\n"));
  }
  Strings.clear();
  bool endedByLF = false;
  int count = 0;
  TextToLines(text, endedByLF, count, Strings);
}

void TQZIniFile::WriteChar(const QString& Section, const QString& Ident, QChar Value)
{
  WriteString(Section, Ident, Value.isNull() ? QString() : QString(Value));
}

QChar TQZIniFile::ReadChar(const QString& Section, const QString& Ident, QChar Default) const
{
  const QString value = ReadString(Section, Ident, QString());
  return value.isEmpty() ? Default : value.front();
}

void TQZIniFile::ShowNumberError(const QString& Section, const QString& Ident, const QString& Text) const
{
  MSG(Section + u',' + Ident + QStringLiteral(" = ") + Text, QStringLiteral("Error!"), mbOK, true);
}

template <typename T>
T TQZIniFile::ReadStrictNumber(const QString& Section, const QString& Ident, T Default, bool OutExceptInfo,
                               bool (*Convert)(const QString&, T&)) const
{
  QString text;
  if (!TryReadString(Section, Ident, text)) {
    return Default;
  }
  T value{};
  if (Convert(text, value)) {
    return value;
  }
  // The box is shown outside the lock: the main thread may need the store
  // while a worker waits for the answer.
  if (OutExceptInfo) {
    ShowNumberError(Section, Ident, text);
  }
  return Default;
}

void TQZIniFile::WriteInteger(const QString& Section, const QString& Ident, qint32 Value)
{
  WriteString(Section, Ident, QString::number(Value));
}

qint32 TQZIniFile::ReadInteger(const QString& Section, const QString& Ident, qint32 Default, bool OutExceptInfo) const
{
  return ReadStrictNumber<qint32>(Section, Ident, Default, OutExceptInfo, TryStrToIntStrict);
}

void TQZIniFile::WriteInt64(const QString& Section, const QString& Ident, qint64 Value)
{
  WriteString(Section, Ident, QString::number(Value));
}

qint64 TQZIniFile::ReadInt64(const QString& Section, const QString& Ident, qint64 Default, bool OutExceptInfo) const
{
  return ReadStrictNumber<qint64>(Section, Ident, Default, OutExceptInfo, TryStrToInt64Strict);
}

void TQZIniFile::WriteUInt64(const QString& Section, const QString& Ident, quint64 Value)
{
  WriteString(Section, Ident, QString::number(Value));
}

quint64 TQZIniFile::ReadUInt64(const QString& Section, const QString& Ident, quint64 Default, bool OutExceptInfo) const
{
  return ReadStrictNumber<quint64>(Section, Ident, Default, OutExceptInfo, TryStrToUInt64Strict);
}

qint32 TQZIniFile::ReadIntegerHex(const QString& Section, const QString& Ident, qint32 Default) const
{
  QString text;
  if (!TryReadString(Section, Ident, text)) {
    return Default;
  }
  qint32 value = 0;
  if (TryStrToIntStrict(u'$' + text, value)) {
    return value;
  }
  ShowNumberError(Section, Ident, u'$' + text);
  return Default;
}

void TQZIniFile::WriteColor(const QString& Section, const QString& Ident, TColor Value)
{
  WriteString(Section, Ident, ColorToText(Value));
}

TColor TQZIniFile::ReadColor(const QString& Section, const QString& Ident, TColor Default) const
{
  TColor color = Default;
  return TextToColor(ReadString(Section, Ident, ColorToText(Default)), color) ? color : Default;
}

void TQZIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
  WriteString(Section, Ident, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TQZIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
  QString text;
  if (!TryReadString(Section, Ident, text)) {
    return Default;
  }
  qint64 number = 0;
  if (TryStrToInt64Strict(text, number)) {
    return number != 0;
  }
  bool isFloat = false;
  const double fraction = QLocale().toDouble(text, &isFloat);
  if (isFloat) {
    return fraction != 0.0;
  }
  if (text.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (text.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  return Default;
}

void TQZIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
  WriteString(Section, Ident, FloatToStrGeneral(Value, 15));
}

double TQZIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
  QString text;
  return TryReadString(Section, Ident, text) ? StrToFloatLoose(text, Default) : Default;
}

void TQZIniFile::WriteFont(const QString& Section, const QString& Ident, const TFontQZ& Font)
{
  WriteString(Section, Ident, FontToText(Font));
}

bool TQZIniFile::ReadFont(TFontQZ& SetFont, const QString& Section, const QString& Ident, const TFontQZ& DefFont) const
{
  return FontFromText(ReadString(Section, Ident, FontToText(DefFont)), SetFont);
}

void TQZIniFile::WriteRect(const QString& Section, const QString& Ident, const QRect& Value)
{
  WriteString(Section, Ident,
              QStringLiteral("[%1,%2,%3,%4]")
                  .arg(Value.left())
                  .arg(Value.top())
                  .arg(Value.left() + Value.width())
                  .arg(Value.top() + Value.height()));
}

QRect TQZIniFile::ReadRect(const QString& Section, const QString& Ident, const QRect& Default) const
{
  int parts[4] = {Default.left(), Default.top(), Default.left() + Default.width(), Default.top() + Default.height()};
  TextToIntegers(ReadString(Section, Ident, QString()), parts, 4);
  return QRect(parts[0], parts[1], parts[2] - parts[0], parts[3] - parts[1]);
}

void TQZIniFile::WritePoint(const QString& Section, const QString& Ident, const QPoint& Value)
{
  WriteString(Section, Ident, QStringLiteral("[%1,%2]").arg(Value.x()).arg(Value.y()));
}

QPoint TQZIniFile::ReadPoint(const QString& Section, const QString& Ident, const QPoint& Default) const
{
  int parts[2] = {Default.x(), Default.y()};
  TextToIntegers(ReadString(Section, Ident, QString()), parts, 2);
  return QPoint(parts[0], parts[1]);
}

// ---- Lists --------------------------------------------------------------------

void TQZIniFile::WriteList(const QString& Section, const QString& Ident, const QStringList& List, QObject* Form)
{
  // Everything is checked first, so that a refused list changes nothing and
  // no box is shown while the lock is held.
  if (!CheckEntry(Section, Ident, QString())) {
    return;
  }
  for (const QString& item : List) {
    if (!CheckEntry(Section, Ident, item)) {
      return;
    }
  }
  // With a form the event loop runs between the items, so the lock is held
  // per item only.
  std::unique_lock<std::recursive_mutex> lock(FLock, std::defer_lock);
  if (Form == nullptr) {
    lock.lock();
  }
  DeleteOldListItems(Section, Ident, static_cast<int>(List.size()));
  const int count = static_cast<int>(List.size());
  WriteInteger(Section, Ident, count);
  for (int index = 0; index < count; ++index) {
    {
      const TLock itemLock(FLock);
      WriteStringLocked(EntryName(Section, Ident + QString::number(index)), List[index]);
    }
    if (Form != nullptr) {
      Form->setProperty("windowTitle", QStringLiteral("Write rec.: %1/ Total rec.: %2").arg(index).arg(count));
      QCoreApplication::processEvents();
    }
  }
}

void TQZIniFile::DeleteOldListItems(const QString& Section, const QString& Ident, int NewCount)
{
  const TLock lock(FLock);
  int index = FindSectionIndex(Section);
  if (index < 0) {
    return;
  }
  qint32 oldCount = 0;
  int countIndex = 0;
  if (!GetNameIndex(EntryName(Section, Ident), countIndex) ||
      !TryStrToIntStrict(FNameValueRec[static_cast<size_t>(countIndex)].FValue, oldCount)) {
    oldCount = 0;
  }
  if (oldCount == NewCount) {
    return;
  }
  // The old items are found by walking the section rather than by counting
  // up to the stored count, which a damaged file may make huge.
  const QString prefix = Section + u'/';
  bool removed = false;
  while (SectionStartsAt(index, prefix)) {
    const QStringView key = QStringView(FNameValueRec[static_cast<size_t>(index)].FName).mid(prefix.size());
    if (key == Ident || IsListItemKey(key, Ident, oldCount)) {
      FNameValueRec.erase(FNameValueRec.begin() + index);
      removed = true;
    } else {
      ++index;
    }
  }
  if (removed) {
    SetChangedLocked();
  }
}

void TQZIniFile::ReadListParam(const QString& Section, const QString& Ident, bool Append, QStringList& List,
                               const QStringList* Default, bool UseDefaultIfEmpty) const
{
  // Default may be List itself, so it is copied before List changes.
  const QStringList defaults = Default != nullptr ? *Default : QStringList();
  if (!Append) {
    List.clear();
  }
  if (!SectionExists(Section)) {
    List += defaults;
    return;
  }
  const qint32 count = ReadInteger(Section, Ident, 0, true);
  if (count <= 0) {
    if (UseDefaultIfEmpty && Default != nullptr && List.isEmpty()) {
      List += defaults;
    }
    return;
  }
  // A damaged file may hold any count ("L=2147483647"): nothing is reserved
  // for it, and the list ends at the first item the file does not hold.
  const TLock lock(FLock);
  for (qint32 index = 0; index < count; ++index) {
    QString item;
    if (!TryReadString(Section, Ident + QString::number(index), item)) {
      return;
    }
    List.append(item);
  }
}

void TQZIniFile::ReadClearList(const QString& Section, const QString& Ident, QStringList& List,
                               const QStringList* Default, bool UseDefaultIfEmpty) const
{
  ReadListParam(Section, Ident, false, List, Default, UseDefaultIfEmpty);
}

void TQZIniFile::ReadList(const QString& Section, const QString& Ident, QStringList& List, const QStringList* Default,
                          bool UseDefaultIfEmpty) const
{
  ReadListParam(Section, Ident, true, List, Default, UseDefaultIfEmpty);
}

// ---- Sections -----------------------------------------------------------------

bool TQZIniFile::SectionExists(const QString& Section) const
{
  const TLock lock(FLock);
  return FindSectionIndex(Section) >= 0;
}

void TQZIniFile::EraseSection(const QString& Section)
{
  const TLock lock(FLock);
  const int first = FindSectionIndex(Section);
  if (first < 0) {
    return;
  }
  const QString prefix = Section + u'/';
  int last = first;
  while (SectionStartsAt(last, prefix)) {
    ++last;
  }
  FNameValueRec.erase(FNameValueRec.begin() + first, FNameValueRec.begin() + last);
  SetChangedLocked();
}

void TQZIniFile::GetSectionList(QStringList& Sections, Qt::CaseSensitivity Sensitivity) const
{
  Sections.clear();
  QSet<QString> seen;
  const TLock lock(FLock);
  for (const TNameValueRec& entry : FNameValueRec) {
    const QString section = entry.FName.left(entry.FName.indexOf(u'/'));
    if (!Sections.isEmpty() && Sections.back() == section) {
      continue;
    }
    const QString key = Sensitivity == Qt::CaseInsensitive ? section.toCaseFolded() : section;
    if (!seen.contains(key)) {
      seen.insert(key);
      Sections.append(section);
    }
  }
}

void TQZIniFile::ReadSection(const QString& Section, QStringList& ToString) const
{
  const QString prefix = Section + u'/';
  const TLock lock(FLock);
  for (int index = FindSectionIndex(Section); SectionStartsAt(index, prefix); ++index) {
    const TNameValueRec& entry = FNameValueRec[static_cast<size_t>(index)];
    ToString.append(entry.FName.mid(prefix.size()) + u'=' + entry.FValue);
  }
}

void TQZIniFile::RenameSection(const QString& OldSectionName, const QString& NewSectioName)
{
  if (!CheckEntry(NewSectioName, QString(), QString()) || OldSectionName == NewSectioName) {
    return;
  }
  QStringList lines;
  const TLock lock(FLock);
  ReadSection(OldSectionName, lines);
  EraseSection(OldSectionName);
  for (const QString& line : lines) {
    const qsizetype equals = line.indexOf(u'=');
    WriteStringLocked(EntryName(NewSectioName, line.left(equals)), line.mid(equals + 1));
  }
  SetChangedLocked();
}

void TQZIniFile::CopySection(const TQZIniFile& FromIni, const QString& SecFromName, const QString& SecToName,
                             bool ClearIniSectionBeforeCopy)
{
  if (!CheckEntry(SecToName, QString(), QString())) {
    return;
  }
  // The source's lock is let go before this store's is taken, so two threads
  // copying between two stores in opposite directions cannot dead-lock.
  QStringList lines;
  FromIni.ReadSection(SecFromName, lines);
  const TLock lock(FLock);
  if (ClearIniSectionBeforeCopy) {
    EraseSection(SecToName);
  }
  for (const QString& line : lines) {
    const qsizetype equals = line.indexOf(u'=');
    WriteStringLocked(EntryName(SecToName, line.left(equals)), line.mid(equals + 1));
  }
  SetChangedLocked();
}

// ---- Component properties ------------------------------------------------------

namespace {

// Calls Visit(component, property, key) for each path of PropList that names
// a plain property of a component of FormOwner; paths that name nothing are
// passed over, and a property of a kind that can't be stored ends the list.
template <class TVisit>
void ForEachCompProp(QObject* FormOwner, const QStringList& PropList, TVisit&& Visit)
{
  for (const QString& path : PropList) {
    QString componentName;
    QString propName;
    if (!SplitPropPath(path, componentName, propName) || propName.contains(u'.')) {
      continue;
    }
    QObject* component = FindPathComponent(FormOwner, componentName);
    if (component == nullptr) {
      continue;
    }
    const TPropInfo prop = FindPropByName(component, propName);
    if (!prop.Found) {
      continue;
    }
    if (prop.Kind == pkNone) {
      break;
    }
    Visit(component, prop, componentName + u'_' + propName);
  }
}

}  // namespace

void TQZIniFile::SaveCompProp(QObject* FormOwner, const QStringList& PropList)
{
  const QString section = FormOwner->objectName();
  ForEachCompProp(FormOwner, PropList, [&](QObject* Component, const TPropInfo& Prop, const QString& Key) {
    WriteString(section, Key, GetPropAsText(Component, Prop));
  });
}

void TQZIniFile::RestoreCompProp(QObject* FormOwner, const QStringList& PropList)
{
  const QString section = FormOwner->objectName();
  ForEachCompProp(FormOwner, PropList, [&](QObject* Component, const TPropInfo& Prop, const QString& Key) {
    QString text;
    // Nothing saved yet: the property keeps its designed value (a font is
    // not reset to the default font). A value that can't be set is passed
    // over; the next path is handled.
    if (TryReadString(section, Key, text)) {
      SetPropFromText(Component, Prop, text);
    }
  });
}

// ---- One-shot helpers ------------------------------------------------------------

QString IniReadStringFrom(const QString& FileName, const QString& Section, const QString& Key, const QString& Default)
{
  const TQZIniFile ini(FileName);
  return ini.ReadString(Section, Key, Default);
}

bool IniReadBoolFrom(const QString& FileName, const QString& Section, const QString& Key, bool Default)
{
  const TQZIniFile ini(FileName);
  return ini.ReadBool(Section, Key, Default);
}

void IniWriteBoolTo(const QString& FileName, const QString& Section, const QString& Key, bool Value)
{
  TQZIniFile ini(FileName);
  ini.WriteBool(Section, Key, Value);
}
