#include "Utils/LockRes.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "platform/CodePage.h"

#include <QRegularExpression>

void ReportContainerError(const QString& ClassName, const QString& Text)
{
  MSG(Text, QStringLiteral("Error in ") + ClassName, 0, true);
}

QString LockRes::BoolText(bool Value)
{
  return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// ---- TThreadsafeString

template <class TOp, class TDescribe>
void TThreadsafeString::Change(TOp&& Op, TDescribe&& Describe)
{
  LockRes::Guarded(
      FLock, "TThreadsafeString",
      [&] {
        if (Op() && FOnChange) {
          FOnChange(this, S);
        }
      },
      Describe);
}

QString TThreadsafeString::Str() const
{
  QString copy;
  LockRes::Guarded(
      FLock, "TThreadsafeString", [&] { copy = S; }, [] { return QStringLiteral("GetStr"); });
  return copy;
}

void TThreadsafeString::SetStr(const QString& Value)
{
  Change(
      [&] {
        S = Value;
        return true;
      },
      [&] { return QStringLiteral("SetStr(") + Value + QStringLiteral(")"); });
}

void TThreadsafeString::Add(const QString& AddStr)
{
  Change(
      [&] {
        S += AddStr;
        return true;
      },
      [&] { return QStringLiteral("Add(") + AddStr + QStringLiteral(")"); });
}

void TThreadsafeString::Clear()
{
  Change(
      [&] {
        S.clear();
        return true;
      },
      [] { return QStringLiteral("Clear"); });
}

QString TThreadsafeString::GetStrAndClear()
{
  QString result;
  Change(
      [&] {
        result = S;
        S.clear();
        return true;
      },
      [] { return QStringLiteral("GetStrAndClear"); });
  return result;
}

QChar TThreadsafeString::GetFirstCharInc()
{
  QChar result(0);
  Change(
      [&] {
        if (S.isEmpty()) {
          return false;
        }
        result = S.at(0);
        S.remove(0, 1);
        return true;
      },
      [] { return QStringLiteral("GetFirstCharInc"); });
  return result;
}

QChar TThreadsafeString::GetFirstChar() const
{
  std::lock_guard lock(FLock);
  return S.isEmpty() ? QChar(0) : S.at(0);
}

void TThreadsafeString::DeleteFirstChar()
{
  Change(
      [&] {
        if (S.isEmpty()) {
          return false;
        }
        S.remove(0, 1);
        return true;
      },
      [] { return QStringLiteral("DeleteFirstChar"); });
}

int TThreadsafeString::LengthStr() const
{
  std::lock_guard lock(FLock);
  return S.size();
}

bool TThreadsafeString::IsEmpty() const
{
  std::lock_guard lock(FLock);
  return S.isEmpty();
}

void TThreadsafeString::SetOnChange(TOnChangeEvent Handler)
{
  std::lock_guard lock(FLock);
  FOnChange = std::move(Handler);
}

// ---- TThreadsafeStringList

namespace {

int CompareLines(const QString& A, const QString& B)
{
  return QString::compare(A, B, Qt::CaseInsensitive);
}

QString Quoted(const QString& Name, const QString& Args)
{
  return Name + QStringLiteral("(") + Args + QStringLiteral(")");
}

}  // namespace

TThreadsafeStringList::TThreadsafeStringList(int MaxCount) : FMaxCount(MaxCount) {}

template <class TOp, class TDescribe>
void TThreadsafeStringList::Guard(TOp&& Op, TDescribe&& Describe) const
{
  LockRes::Guarded(FLock, "TThreadsafeStringList", Op, Describe);
}

// Appends, or in a sorted list inserts in order and ignores a line it holds.
void TThreadsafeStringList::AddLocked(const QString& S)
{
  if (!FSorted) {
    FList.append(S);
    return;
  }
  int index = 0;
  if (!FindLocked(S, index)) {
    FList.insert(index, S);
  }
}

void TThreadsafeStringList::Trim()
{
  while (FMaxCount > 0 && FList.size() > FMaxCount) {
    FList.removeFirst();
  }
}

int TThreadsafeStringList::IndexOfLocked(const QString& S) const
{
  if (FSorted) {
    int index = 0;
    return FindLocked(S, index) ? index : -1;
  }
  for (int i = 0; i < FList.size(); ++i) {
    if (CompareLines(FList.at(i), S) == 0) {
      return i;
    }
  }
  return -1;
}

bool TThreadsafeStringList::FindLocked(const QString& S, int& Index) const
{
  int low = 0;
  int high = FList.size() - 1;
  bool found = false;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int compared = CompareLines(FList.at(middle), S);
    if (compared < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      found = found || compared == 0;
    }
  }
  Index = low;
  return found;
}

void TThreadsafeStringList::Add(const QString& AddStr)
{
  Guard(
      [&] {
        AddLocked(AddStr);
        Trim();
      },
      [&] { return Quoted(QStringLiteral("Add"), AddStr); });
}

bool TThreadsafeStringList::AddNew(const QString& AddStr)
{
  bool added = false;
  Guard(
      [&] {
        added = IndexOfLocked(AddStr) < 0;
        if (added) {
          AddLocked(AddStr);
        }
        Trim();
      },
      [&] { return Quoted(QStringLiteral("AddNew"), AddStr); });
  return added;
}

void TThreadsafeStringList::Insert(int Index, const QString& S)
{
  Guard(
      [&] {
        if (FSorted || Index < 0 || Index > FList.size()) {
          throw std::out_of_range("Insert");
        }
        FList.insert(Index, S);
        Trim();
      },
      [&] { return Quoted(QStringLiteral("Insert"), QString::number(Index) + QStringLiteral(", ") + S); });
}

void TThreadsafeStringList::AddStrings(const QStringList& Strings, bool Clear)
{
  Guard(
      [&] {
        if (Clear) {
          FList.clear();
        }
        for (const QString& line : Strings) {
          AddLocked(line);
        }
        Trim();
      },
      [&] { return QStringLiteral("AddStrings(Strings,") + LockRes::BoolText(Clear) + QStringLiteral(")"); });
}

int TThreadsafeStringList::MaxCount() const
{
  std::lock_guard lock(FLock);
  return FMaxCount;
}

void TThreadsafeStringList::SetMaxCount(int Value)
{
  Guard(
      [&] {
        if (Value != FMaxCount) {
          FMaxCount = Value;
          Trim();
        }
      },
      [&] { return Quoted(QStringLiteral("SetMaxCount"), QString::number(Value)); });
}

void TThreadsafeStringList::Delete(int Index)
{
  Guard(
      [&] {
        if (ValidIndex(Index)) {
          FList.removeAt(Index);
        }
      },
      [&] { return Quoted(QStringLiteral("Delete"), QString::number(Index)); });
}

QString TThreadsafeStringList::GetString(int Index) const
{
  QString line;
  Guard(
      [&] {
        if (ValidIndex(Index)) {
          line = FList.at(Index);
        }
      },
      [&] { return Quoted(QStringLiteral("GetString"), QString::number(Index)); });
  return line;
}

void TThreadsafeStringList::SetString(int Index, const QString& S)
{
  Guard(
      [&] {
        if (ValidIndex(Index)) {
          FList[Index] = S;
        }
      },
      [&] { return Quoted(QStringLiteral("SetString"), QString::number(Index) + QStringLiteral(", ") + S); });
}

QString TThreadsafeStringList::GetStringAndDelete(int Index)
{
  QString line;
  Guard(
      [&] {
        if (ValidIndex(Index)) {
          line = FList.takeAt(Index);
        }
      },
      [&] { return Quoted(QStringLiteral("GetStringAndDelete"), QString::number(Index)); });
  return line;
}

QString TThreadsafeStringList::GetTextAndDelete()
{
  QString text;
  Guard(
      [&] {
        text = Text();
        FList.clear();
      },
      [] { return QStringLiteral("GetTextAndDelete"); });
  return text;
}

void TThreadsafeStringList::GetStrings(QStringList& Strings, bool Clear, int FromPos, int ToPos, int MaxOutLines)
{
  Guard(
      [&] {
        const int last = FList.size() - 1;
        const int from = FromPos < 0 || FromPos > last ? 0 : FromPos;
        const int to = ToPos < 0 || ToPos > last ? last : ToPos;
        for (int i = from; i <= to; ++i) {
          Strings.append(FList.at(i));
        }
        if (Clear) {
          FList.clear();
        }
        while (MaxOutLines > 0 && Strings.size() > MaxOutLines) {
          Strings.removeFirst();
        }
      },
      [&] {
        return QStringLiteral("GetStrings(Strings, %1, %2, %3, %4)")
            .arg(LockRes::BoolText(Clear))
            .arg(FromPos)
            .arg(ToPos)
            .arg(MaxOutLines);
      });
}

int TThreadsafeStringList::IndexOf(const QString& S) const
{
  int index = -1;
  Guard([&] { index = IndexOfLocked(S); }, [&] { return Quoted(QStringLiteral("IndexOf"), S); });
  return index;
}

bool TThreadsafeStringList::Find(const QString& S, int& Index) const
{
  bool found = false;
  Guard([&] { found = FindLocked(S, Index); },
        [&] { return Quoted(QStringLiteral("Find"), S + QStringLiteral(", ") + QString::number(Index)); });
  return found;
}

bool TThreadsafeStringList::Sorted() const
{
  std::lock_guard lock(FLock);
  return FSorted;
}

void TThreadsafeStringList::SetSorted(bool Value)
{
  Guard(
      [&] {
        if (Value && !FSorted) {
          std::stable_sort(FList.begin(), FList.end(),
                           [](const QString& A, const QString& B) { return CompareLines(A, B) < 0; });
        }
        FSorted = Value;
      },
      [&] { return Quoted(QStringLiteral("SetSorted"), LockRes::BoolText(Value)); });
}

void TThreadsafeStringList::Sort()
{
  Guard(
      [&] {
        std::stable_sort(FList.begin(), FList.end(),
                         [](const QString& A, const QString& B) { return CompareLines(A, B) < 0; });
      },
      [] { return QStringLiteral("Sort"); });
}

void TThreadsafeStringList::LoadFromFile(const QString& FileName)
{
  Guard(
      [&] {
        QString text;
        if (!ReadTextFromFile(FileName, teNone, text)) {
          throw std::runtime_error("read");
        }
        SetText(text);
      },
      [&] { return Quoted(QStringLiteral("LoadFromFile"), FileName); });
}

void TThreadsafeStringList::SaveToFile(const QString& FileName) const
{
  Guard(
      [&] {
        if (!WriteToFile(FileName, EncodeText8(Text()))) {
          throw std::runtime_error("write");
        }
      },
      [&] { return Quoted(QStringLiteral("SaveToFile"), FileName); });
}

void TThreadsafeStringList::ReadFromINIFile(const TQZIniFile& INIFile, const QString& Section, const QString& Ident)
{
  Guard(
      [&] {
        QStringList items;
        INIFile.ReadList(Section, Ident, items);
        for (const QString& item : items) {
          AddLocked(item);
        }
      },
      [&] { return QStringLiteral("ReadFromINIFile: ") + INIFile.FileName(); });
}

void TThreadsafeStringList::WriteToINIFile(TQZIniFile& INIFile, const QString& Section, const QString& Ident) const
{
  Guard([&] { INIFile.WriteList(Section, Ident, FList); },
        [&] { return QStringLiteral("WriteToINIFile: ") + INIFile.FileName(); });
}

QString TThreadsafeStringList::Text() const
{
  std::lock_guard lock(FLock);
  QString text;
  for (const QString& line : FList) {
    text += line + QStringLiteral("\r\n");
  }
  return text;
}

void TThreadsafeStringList::SetText(const QString& Value)
{
  std::lock_guard lock(FLock);
  FList.clear();
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = Value.split(lineBreak);
  // A text that ends with a line break has no empty line after it.
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  for (const QString& line : lines) {
    AddLocked(line);
  }
}

int TThreadsafeStringList::Count() const
{
  std::lock_guard lock(FLock);
  return FList.size();
}

void TThreadsafeStringList::Clear()
{
  std::lock_guard lock(FLock);
  FList.clear();
}

int TThreadsafeStringList::Tag() const
{
  std::lock_guard lock(FLock);
  return FTag;
}

void TThreadsafeStringList::SetTag(int Value)
{
  std::lock_guard lock(FLock);
  FTag = Value;
}

QStringList TThreadsafeStringList::ToStringList() const
{
  std::lock_guard lock(FLock);
  return FList;
}
