#pragma once
// `TQZIniFile`, the one settings store of the system: a whole INI-style file
// held in memory as a sorted list of "Section/Key" entries, with typed reads
// and writes and a whole-file rewrite behind a three-line header. Any thread
// may use a store: every operation takes the store's recursive lock for its
// work on the list, but never while a message box is shown or the disk is
// touched, so a worker waiting for a box cannot dead-lock the main thread.

#include "Utils/ColorFontText.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

class QObject;

// One entry: FName is the section name, "/" and the key name ("/" and the key
// for a key outside any section); FValue is the value as written, untrimmed.
struct TNameValueRec {
  QString FName;
  QString FValue;
};

class TQZIniFile {
public:
  // An empty FileName gives an empty store that is never saved on
  // destruction; any other name is loaded and SaveWhenExit set.
  explicit TQZIniFile(const QString& FileName);
  // TrimHeaderLines: a section header may have blanks and tabs around it, as
  // in the rig description files, written for a reader that trims its lines.
  // The settings files keep the exact rule: there a line is a header only
  // when "[" and "]" are its first and last characters.
  TQZIniFile(const QString& FileName, bool TrimHeaderLines);
  // Saves when SaveWhenExit is set, the store has a file and it changed.
  ~TQZIniFile();
  TQZIniFile(const TQZIniFile&) = delete;
  TQZIniFile& operator=(const TQZIniFile&) = delete;

  // Cleared by callers that only read a file.
  bool SaveWhenExit = false;

  QString FileName() const;
  bool Changed() const;

  // ---- File operations. Those returning bool give false when a file could
  // not be read or written; the error box has been shown then.

  // Saves first (SaveIfChanged) when SaveCurrIniFile, then empties the store,
  // takes FileName as its file and loads it. Leaves Changed as it was.
  bool LoadNewIniFile(const QString& AFileName, bool SaveCurrIniFile);
  bool ReloadIniFile();
  // Loads another file but keeps this store's file name, so a later save
  // writes the loaded contents to the store's own file.
  bool CopyFromFile(const QString& AFileName);
  // SaveAnyWay when something changed; true when nothing had to be written.
  bool SaveIfChanged();
  // Writes the whole file (a temporary file renamed over the old one). Clears
  // Changed only on success, so a failed save is retried by the next one.
  bool SaveAnyWay();
  bool SaveIniFileAs(const QString& AFileName);
  // Writes the contents to another file; the store's own file name and its
  // Changed state stay as they were.
  bool CopyToFile(const QString& AFileName);
  void Clear();

  // ---- Single values. A section name must not hold "/", and no name or
  // value may hold a line break (nor a key "="): such a write is refused
  // with an error box and changes nothing.

  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
  void DeleteString(const QString& Section, const QString& Ident);
  // As ReadString, without one pair of enclosing double quotes.
  QString ReadStringWithoutMarks(const QString& Section, const QString& Ident, const QString& Default) const;
  // The lines joined into one value, each followed by Delim; Strings is left
  // holding that joined text as its only line.
  void WriteStringsToString(QStringList& Strings, const QString& Section, const QString& Ident, const QString& Delim);
  // The value (or Default) split at Delim into the lines of Strings.
  void ReadStringToStrings(QStringList& Strings, const QString& Section, const QString& Ident, const QString& Default,
                           const QString& Delim) const;

  // Character 0 writes the empty text; reading gives the first character, or
  // Default for a missing key or an empty value.
  void WriteChar(const QString& Section, const QString& Ident, QChar Value);
  QChar ReadChar(const QString& Section, const QString& Ident, QChar Default) const;

  // Strict integer texts (blanks, sign, decimal, or hex after "$" or "0x").
  // A bad text gives Default and, with OutExceptInfo, the error box
  // Section + "," + Ident + " = " + text.
  void WriteInteger(const QString& Section, const QString& Ident, qint32 Value);
  qint32 ReadInteger(const QString& Section, const QString& Ident, qint32 Default, bool OutExceptInfo = false) const;
  void WriteInt64(const QString& Section, const QString& Ident, qint64 Value);
  qint64 ReadInt64(const QString& Section, const QString& Ident, qint64 Default, bool OutExceptInfo = false) const;
  void WriteUInt64(const QString& Section, const QString& Ident, quint64 Value);
  quint64 ReadUInt64(const QString& Section, const QString& Ident, quint64 Default, bool OutExceptInfo = false) const;
  // Bare hex digits ("FF00"); a bad text always shows the error box.
  qint32 ReadIntegerHex(const QString& Section, const QString& Ident, qint32 Default) const;

  // A colour identifier or "$" + 8 hex digits; reading also takes integers
  // and "#RRGGBB"/"#RGB". Bad texts give Default silently.
  void WriteColor(const QString& Section, const QString& Ident, TColor Value);
  TColor ReadColor(const QString& Section, const QString& Ident, TColor Default) const;

  // "True"/"False"; reading takes "1"/"0", any number (non-zero is true) and
  // "True"/"False" in any letter case, else Default.
  void WriteBool(const QString& Section, const QString& Ident, bool Value);
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;

  // Written with the locale decimal separator, read with "," or "." alike.
  void WriteFloat(const QString& Section, const QString& Ident, double Value);
  double ReadFloat(const QString& Section, const QString& Ident, double Default) const;

  // The font text "Name,Size,Styles,Pitch,Color,Charset". ReadFont applies
  // the stored text (DefFont's when missing) to SetFont part by part; false
  // when a bad colour part stopped it.
  void WriteFont(const QString& Section, const QString& Ident, const TFontQZ& Font);
  bool ReadFont(TFontQZ& SetFont, const QString& Section, const QString& Ident, const TFontQZ& DefFont) const;

  // "[Left,Top,Right,Bottom]" with Right and Bottom just past the rectangle
  // (Left + Width); "[X,Y]" for a point. Missing or bad parts keep Default's.
  void WriteRect(const QString& Section, const QString& Ident, const QRect& Value);
  QRect ReadRect(const QString& Section, const QString& Ident, const QRect& Default) const;
  void WritePoint(const QString& Section, const QString& Ident, const QPoint& Value);
  QPoint ReadPoint(const QString& Section, const QString& Ident, const QPoint& Default) const;

  // ---- Lists: the count under Ident, the items under Ident0, Ident1, ...

  // Form, when given, gets the caption "Write rec.: i/ Total rec.: n" after
  // each item and the event loop runs once (main thread only).
  void WriteList(const QString& Section, const QString& Ident, const QStringList& List, QObject* Form = nullptr);
  // Default may be List itself. The items are read up to the stored count,
  // or up to the first one missing. See ReadClearList and ReadList.
  void ReadListParam(const QString& Section, const QString& Ident, bool Append, QStringList& List,
                     const QStringList* Default, bool UseDefaultIfEmpty) const;
  void ReadClearList(const QString& Section, const QString& Ident, QStringList& List,
                     const QStringList* Default = nullptr, bool UseDefaultIfEmpty = false) const;
  void ReadList(const QString& Section, const QString& Ident, QStringList& List, const QStringList* Default = nullptr,
                bool UseDefaultIfEmpty = false) const;

  // ---- Sections

  bool SectionExists(const QString& Section) const;
  void EraseSection(const QString& Section);
  // The distinct section names in list order; a name equal to one already
  // listed under Sensitivity is left out.
  void GetSectionList(QStringList& Sections, Qt::CaseSensitivity Sensitivity = Qt::CaseInsensitive) const;
  // Appends "Key=Value" for each key of the section.
  void ReadSection(const QString& Section, QStringList& ToString) const;
  void RenameSection(const QString& OldSectionName, const QString& NewSectioName);
  // Copies every key of FromIni's section into SecToName (erased first when
  // ClearIniSectionBeforeCopy). FromIni may be this store.
  void CopySection(const TQZIniFile& FromIni, const QString& SecFromName, const QString& SecToName,
                   bool ClearIniSectionBeforeCopy);

  // ---- Component properties (PropertyPersistence.h): each path is a
  // component name, "." and a property name; section = the form's name, key
  // = component part + "_" + property name. Main thread only.
  void SaveCompProp(QObject* FormOwner, const QStringList& PropList);
  void RestoreCompProp(QObject* FormOwner, const QStringList& PropList);

private:
  static QString EntryName(const QString& Section, const QString& Ident);
  // Binary search: true and the entry's index on a hit, else false and the
  // index where the name must be inserted. Caller holds FLock.
  bool GetNameIndex(const QString& Name, int& Index) const;
  // The first entry of the section, -1 when it has no key. Caller holds FLock.
  int FindSectionIndex(const QString& Section) const;
  bool SectionStartsAt(int Index, const QString& Prefix) const;
  bool TryReadString(const QString& Section, const QString& Ident, QString& Value) const;
  // Checks the names and value of a write; shows the error box when refused.
  static bool CheckEntry(const QString& Section, const QString& Ident, const QString& Value);
  void SetChangedLocked();
  void WriteStringLocked(const QString& Name, const QString& Value);
  // Deletes the count key and the old items of a list whose stored count
  // differs from NewCount.
  void DeleteOldListItems(const QString& Section, const QString& Ident, int NewCount);
  template <typename T>
  T ReadStrictNumber(const QString& Section, const QString& Ident, T Default, bool OutExceptInfo,
                     bool (*Convert)(const QString&, T&)) const;
  QString BuildFileText() const;
  bool WriteFileAs(const QString& AFileName, bool ClearsChanged);
  void ShowNumberError(const QString& Section, const QString& Ident, const QString& Text) const;

  // Recursive, so list and section operations may call the single-value
  // ones. A pthread mutex, which ThreadSanitizer sees.
  mutable std::recursive_mutex FLock;
  std::vector<TNameValueRec> FNameValueRec;
  QString FFileName;
  const bool FTrimHeaderLines = false;
  bool FChanged = false;
  // Counts changes, so that a save clears FChanged only when nothing changed
  // while it was writing.
  quint64 FChangeCount = 0;
};

// One-shot reads and writes: a store on the file, one operation, freed.
QString IniReadStringFrom(const QString& FileName, const QString& Section, const QString& Key, const QString& Default);
bool IniReadBoolFrom(const QString& FileName, const QString& Section, const QString& Key, bool Default);
// Saved on destruction when the value changed.
void IniWriteBoolTo(const QString& FileName, const QString& Section, const QString& Key, bool Value);
