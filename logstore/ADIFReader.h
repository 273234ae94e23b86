#pragma once
// The ADIF reader: walks an ADIF text once with a byte cursor, gathers one
// record at a time into a record value of its own and hands each complete
// record to a record handler. Never writes a log: the import, the log network
// and the listeners plug their own handler in. It reads only the log field
// table, the mode tables (and, for a sub-mode they do not map, the user
// database's list of sub-modes, once per walk); two walks share nothing.

#include "contest/statistic/CalculatedStatisticUnit.h"  // IsStatisticRowCall

#include "logstore/FieldTags.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <bit>
#include <functional>
#include <stdexcept>

// One record as read: the text of each log field's tag by field index (0 is
// never set). Whoever reads owns it; nothing else sees it. The reader's
// values are views into the text it walks, not copies: they stay valid while
// that text does (for ImportADIFFile, until it returns), and a copy of such a
// value (QByteArray's copy shares the bytes) is a view too, so whatever keeps
// a value beyond the walk makes bytes of its own (QByteArray(Data, Size)).
// Changing a value in place detaches it first, so the text is never written.
struct TADIFRecord {
  // The byte offset of the record's first "<" in the text read; -1 when the
  // record comes from no ADIF text.
  qint64 Offset = -1;
  // The fields kept as ADIF text (the log's ADIFExtra column).
  QByteArray Extra;

  // A slot reached for change is remembered, so Clear empties only those.
  QByteArray& operator[](int Index)
  {
    FTouched[size_t(Index) / 64] |= quint64(1) << (Index % 64);
    return FValues[size_t(Index)];
  }
  const QByteArray& operator[](int Index) const { return FValues[size_t(Index)]; }
  const std::array<QByteArray, FieldTagCount>& Values() const { return FValues; }
  // The first slot from Index on that may hold a value (every other one is
  // empty); FieldTagCount when there is none. A record fills a few of its
  // slots, and a walk over them all would mostly meet empty ones.
  int NextTouched(int Index) const
  {
    for (size_t word = size_t(Index) / 64; word < FTouched.size(); ++word) {
      const quint64 from = word == size_t(Index) / 64 ? ~quint64(0) << (Index % 64) : ~quint64(0);
      const quint64 bits = FTouched[word] & from;
      if (bits != 0) {
        return int(word * 64) + std::countr_zero(bits);
      }
    }
    return FieldTagCount;
  }
  // Empties every value, and the extra fields (whose memory it keeps).
  void Clear();
  // Stores Value in the 8-bit code page as the value of every field whose
  // `FieldName` equals FieldName exactly.
  void SetByFieldName(const QString& FieldName, const QString& Value);

private:
  std::array<QByteArray, FieldTagCount> FValues;
  // One bit per slot that may hold a value.
  std::array<quint64, (FieldTagCount + 63) / 64> FTouched{};
};

// " (record at byte N)": how an error entry names where its record starts.
QByteArray RecordAtByteText(qint64 Offset);

// Called at each end-of-record tag with the record's fields, which the
// handler may change (the reader empties them afterwards); the values are
// views into the text walked (see TADIFRecord). RecordText points at the
// record's first "<" and RecordLength runs to the end of its "<EOR>".
// Returning false stops the walk. A handler rejects a record by throwing
// (EADIFRecordRejected or any std::exception): the reader writes the record
// with the reason to the import error log and counts it as bad.
using TADIFRecordHandler =
    std::function<bool(TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength)>;

// Receives one block of text for the import error log; unset while that log
// is not open.
using TADIFErrorLog = std::function<void(const QByteArray& Text)>;

class EADIFRecordRejected : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What one walk did. Records counts those handed over and accepted; Bad those
// not handed over or refused: damaged (a tag without ">", a field whose
// length runs across its record's end), cut off by the end of the text, a
// reserved statistics name, a handler's exception. Each bad one is written
// to the error log with its reason and byte offset.
struct TADIFReadResult {
  qint64 Records = 0;
  qint64 Bad = 0;
  // False when the file could not be opened, mapped or was empty.
  bool FileRead = true;
  // The handler asked to stop.
  bool Stopped = false;
  // The text ends inside its last record, which is among the bad ones.
  bool LastRecordCut = false;
};

// "YYYYMMDD" to a day number; -1 for another length or a text that is not a
// valid date.
int ADIFToDate(const QByteArray& Text);
// "HHMMSS" or "HHMM" to the fraction of a day; -1 otherwise.
double ADIFToTime(const QByteArray& Text);

// Walks Size bytes of Text from the end of the header (an "<EOH>" tag in any
// case ahead of the first "<EOR>", or the start when there is none). A
// record's MODE and SUBMODE become the log's mode and sub-mode, compared
// without letter case; COMMENT fills Info when the record has no NOTES; a
// multi-line text given again is joined on a new line (CR LF); a field that
// a USERDEFn of the header defines keeps that definition beside it in
// Extra. True when the text was walked to its end or the handler asked to
// stop. Result, when given, gets the counts.
bool ParseADIFText(const char* Text, qint64 Size, const TADIFRecordHandler& Handler,
                   const TADIFErrorLog& ErrorLog = TADIFErrorLog(), TADIFReadResult* Result = nullptr);

// Maps the whole file read-only and walks it. A file that cannot be opened or
// is empty shows "Can not read file:" and its name ("Error convert from
// ADIF!") and gives false with Result->FileRead cleared, so an import never
// ends as if the file had held no QSO; a file read whole without a single
// record shows "No QSO found in file". An exception leaving the reader shows
// "Error ConvertFromADIFStr!" and gives false.
bool ImportADIFFile(const QString& FileName, const TADIFRecordHandler& Handler,
                    const TADIFErrorLog& ErrorLog = TADIFErrorLog(), TADIFReadResult* Result = nullptr);
