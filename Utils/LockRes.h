#pragma once
// The thread-safe containers through which the main thread and worker threads
// share texts, lines and records: a guarded string, a guarded string list with
// an optional length limit, a bounded array of records and a bounded queue of
// owned items. Each object holds its own re-entrant lock for the whole of every
// operation, so compound steps are atomic. Handlers and callbacks run inside
// that lock and must not wait for a thread that needs the same object. A failed
// operation is reported through MSG once the lock is released; the object
// stays usable.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class TQZIniFile;

// Shows the report of a failed container operation, caption "Error in " + ClassName.
void ReportContainerError(const QString& ClassName, const QString& Text);

namespace LockRes {

// Runs Op under Lock. When it fails, the text Describe() gives is reported
// after the lock is released. True when Op ran through.
template <class TOp, class TDescribe>
bool Guarded(std::recursive_mutex& Lock, const char* ClassName, TOp&& Op, TDescribe&& Describe)
{
  QString failure;
  {
    std::lock_guard lock(Lock);
    try {
      Op();
      return true;
    } catch (...) {
      failure = Describe();
    }
  }
  ReportContainerError(QString::fromLatin1(ClassName), failure);
  return false;
}

QString BoolText(bool Value);

}  // namespace LockRes

// A text shared between threads.
class TThreadsafeString {
public:
  // Called after every change, inside the lock, on the changing thread, with
  // the stored text itself (a handler may still alter it).
  using TOnChangeEvent = std::function<void(TThreadsafeString* Sender, QString& Str)>;

  QString Str() const;
  void SetStr(const QString& Value);
  void Add(const QString& AddStr);
  void Clear();
  QString GetStrAndClear();
  // The first character, deleted; character 0 and no change when empty.
  QChar GetFirstCharInc();
  QChar GetFirstChar() const;
  void DeleteFirstChar();
  int LengthStr() const;
  bool IsEmpty() const;
  void SetOnChange(TOnChangeEvent Handler);

private:
  template <class TOp, class TDescribe>
  void Change(TOp&& Op, TDescribe&& Describe);

  mutable std::recursive_mutex FLock;
  QString S;
  TOnChangeEvent FOnChange;
};

// A list of lines shared between threads. Lines compare without regard to
// letter case. With MaxCount above 0, adding trims the oldest lines (line 0
// first) until at most MaxCount remain.
class TThreadsafeStringList {
public:
  explicit TThreadsafeStringList(int MaxCount = 0);

  void Add(const QString& AddStr);
  // Appends only when no equal line exists; true when appended.
  bool AddNew(const QString& AddStr);
  void Insert(int Index, const QString& S);
  void AddStrings(const QStringList& Strings, bool Clear);
  int MaxCount() const;
  void SetMaxCount(int Value);
  void Delete(int Index);
  // Empty text when Index is not valid.
  QString GetString(int Index) const;
  void SetString(int Index, const QString& S);
  QString GetStringAndDelete(int Index);
  QString GetTextAndDelete();
  void GetStrings(QStringList& Strings, bool Clear, int FromPos, int ToPos, int MaxOutLines);
  int IndexOf(const QString& S) const;
  // Binary search of a sorted list; Index is the position or insertion point.
  bool Find(const QString& S, int& Index) const;
  bool Sorted() const;
  void SetSorted(bool Value);
  void Sort();
  void LoadFromFile(const QString& FileName);
  void SaveToFile(const QString& FileName) const;
  void ReadFromINIFile(const TQZIniFile& INIFile, const QString& Section, const QString& Ident);
  void WriteToINIFile(TQZIniFile& INIFile, const QString& Section, const QString& Ident) const;
  // All lines, each followed by CR LF.
  QString Text() const;
  void SetText(const QString& Value);
  int Count() const;
  void Clear();
  int Tag() const;
  void SetTag(int Value);
  QStringList ToStringList() const;

private:
  bool ValidIndex(int Index) const { return Index >= 0 && Index < FList.size(); }
  void AddLocked(const QString& S);
  void Trim();
  int IndexOfLocked(const QString& S) const;
  bool FindLocked(const QString& S, int& Index) const;
  template <class TOp, class TDescribe>
  void Guard(TOp&& Op, TDescribe&& Describe) const;

  mutable std::recursive_mutex FLock;
  QStringList FList;
  bool FSorted = false;
  int FMaxCount;
  int FTag = 0;
};

enum TAddNewValue { fvFind, fvNewValue, fvReplaced };

// A bounded array of records shared between threads, oldest first; adding to
// a full array drops item 0. For the tests, a result of 0 means a match.
template <class T>
class TThreadsafeArray {
public:
  using TFindProc = std::function<int(const T& Item)>;
  using TCompareValueProc = std::function<int(const T& Value, const T& Item)>;
  using TAddNewValueProc = std::function<int(const T& Value, const T& Item, bool& Replace)>;
  using TForDoProc = std::function<void(T& Item)>;

  explicit TThreadsafeArray(int MaxSize) : FMaxSize(MaxSize < 1 ? 1 : MaxSize) { FItems.reserve(FMaxSize); }

  void Add(const T& Value)
  {
    Guard([&] { AddLocked(Value); }, [] { return QStringLiteral("Add(var Value: T)"); });
  }

  TAddNewValue AddNew(const T& Value, const TAddNewValueProc& Proc)
  {
    TAddNewValue result = fvNewValue;
    Guard([&] { result = AddNewLocked(Value, Proc); },
          [] { return QStringLiteral("AddNew(var Value: T; AddNewValueProc: TAddNewValueProc<T>)"); });
    return result;
  }

  T GetValue(int Index) const
  {
    T value{};
    Guard([&] { value = FItems.at(Checked(Index)); }, [=] { return QStringLiteral("GetValue(%1)").arg(Index); });
    return value;
  }

  void SetValue(int Index, const T& Value)
  {
    Guard([&] { FItems.at(Checked(Index)) = Value; }, [=] { return QStringLiteral("SetValue(%1, Value)").arg(Index); });
  }

  T GetValueAndDelete(int Index)
  {
    T value{};
    Guard(
        [&] {
          value = FItems.at(Checked(Index));
          FItems.erase(FItems.begin() + Index);
        },
        [=] { return QStringLiteral("GetValueAndDelete(%1)").arg(Index); });
    return value;
  }

  void Delete(int Index)
  {
    Guard([&] { FItems.erase(FItems.begin() + Checked(Index)); },
          [=] { return QStringLiteral("Delete(%1)").arg(Index); });
  }

  void DeleteAll(const T& Value, const TCompareValueProc& Proc)
  {
    Guard([&] { std::erase_if(FItems, [&](const T& Item) { return Proc(Value, Item) == 0; }); },
          [] { return QStringLiteral("DeleteAll(var Value: T; CompareValueProc: TCompareValueProc<T>)"); });
  }

  // Index must be valid; a full array drops item 0 first, and the new item
  // then goes before the item that was at Index (or last, when that was item 0
  // of a one-slot array).
  void Insert(int Index, const T& Value)
  {
    Guard(
        [&] {
          int at = Checked(Index);
          if (static_cast<int>(FItems.size()) >= FMaxSize) {
            FItems.erase(FItems.begin());
            at = at > 0 ? at - 1 : 0;
          }
          FItems.insert(FItems.begin() + at, Value);
        },
        [=] { return QStringLiteral("Insert(%1, Value)").arg(Index); });
  }

  int Find(const TFindProc& Proc) const
  {
    int found = -1;
    Guard(
        [&] {
          for (size_t i = 0; i < FItems.size() && found < 0; ++i) {
            found = Proc(FItems[i]) == 0 ? static_cast<int>(i) : -1;
          }
        },
        [] { return QStringLiteral("Find(FindProc)"); });
    return found;
  }

  void ForDo(const TForDoProc& Proc)
  {
    Guard(
        [&] {
          for (T& item : FItems) {
            Proc(item);
          }
        },
        [] { return QStringLiteral("ForDo"); });
  }

  void Clear()
  {
    std::lock_guard lock(FLock);
    FItems.clear();
  }

  int Count() const
  {
    std::lock_guard lock(FLock);
    return static_cast<int>(FItems.size());
  }

  bool ValidIndex(int Index) const
  {
    std::lock_guard lock(FLock);
    return Index >= 0 && Index < static_cast<int>(FItems.size());
  }

private:
  int Checked(int Index) const
  {
    if (Index < 0 || Index >= static_cast<int>(FItems.size())) {
      throw std::out_of_range("index");
    }
    return Index;
  }

  void AddLocked(const T& Value)
  {
    while (static_cast<int>(FItems.size()) >= FMaxSize) {
      FItems.erase(FItems.begin());
    }
    FItems.push_back(Value);
  }

  TAddNewValue AddNewLocked(const T& Value, const TAddNewValueProc& Proc)
  {
    TAddNewValue result = fvNewValue;
    for (size_t i = 0; i < FItems.size();) {
      bool replace = false;
      if (Proc(Value, FItems[i], replace) != 0) {
        ++i;
      } else if (replace) {
        FItems.erase(FItems.begin() + i);
        result = result == fvFind ? fvFind : fvReplaced;
      } else {
        result = fvFind;
        ++i;
      }
    }
    if (result != fvFind) {
      AddLocked(Value);
    }
    return result;
  }

  template <class TOp, class TDescribe>
  void Guard(TOp&& Op, TDescribe&& Describe) const
  {
    LockRes::Guarded(FLock, "TThreadsafeArray<T>", Op, Describe);
  }

  mutable std::recursive_mutex FLock;
  const int FMaxSize;
  std::vector<T> FItems;
};

// A bounded queue of owned items shared between threads, oldest first. With
// MaxCount above 0, adding disposes of the oldest items beyond the limit. Get
// hands an item (and its ownership) to the caller.
template <class T>
class TQueue {
public:
  explicit TQueue(int MaxCount = 0) : FMaxCount(MaxCount) {}

  void Add(std::unique_ptr<T> Value)
  {
    std::lock_guard lock(FLock);
    FList.push_back(std::move(Value));
    while (FMaxCount > 0 && static_cast<int>(FList.size()) > FMaxCount) {
      FList.pop_front();
    }
  }

  // The oldest item, or null when the queue is empty.
  std::unique_ptr<T> Get()
  {
    std::lock_guard lock(FLock);
    if (FList.empty()) {
      return nullptr;
    }
    std::unique_ptr<T> item = std::move(FList.front());
    FList.pop_front();
    return item;
  }

  int Count() const
  {
    std::lock_guard lock(FLock);
    return static_cast<int>(FList.size());
  }

  void Clear()
  {
    std::lock_guard lock(FLock);
    FList.clear();
  }

private:
  mutable std::recursive_mutex FLock;
  std::deque<std::unique_ptr<T>> FList;
  const int FMaxCount;
};
