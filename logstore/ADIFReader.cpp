#include "logstore/ADIFReader.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/FieldTags.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

char AsciiUpper(char C)
{
  return (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
}

bool SameTextNoCase(const char* P, qint64 Len, const char* Name)
{
  const qint64 nameLen = qint64(std::strlen(Name));
  if (Len != nameLen) {
    return false;
  }
  for (qint64 i = 0; i < Len; ++i) {
    if (AsciiUpper(P[i]) != AsciiUpper(Name[i])) {
      return false;
    }
  }
  return true;
}

bool IsStatisticRowCallBytes(const QByteArray& Call)
{
  for (const char* name : StatisticRowCalls) {
    if (SameTextNoCase(Call.constData(), Call.size(), name)) {
      return true;
    }
  }
  return false;
}

// Digits only, nothing else; false for an empty text or on overflow.
bool ParseDecimal(const char* P, qint64 Len, qint64& Value)
{
  if (Len <= 0 || Len > 18) {
    return false;
  }
  Value = 0;
  for (qint64 i = 0; i < Len; ++i) {
    if (P[i] < '0' || P[i] > '9') {
      return false;
    }
    Value = Value * 10 + (P[i] - '0');
  }
  return true;
}

// The tag length as written; blanks around the digits are tolerated.
bool ParseTagLength(const char* P, qint64 Len, qint64& Value)
{
  while (Len > 0 && *P == ' ') {
    ++P;
    --Len;
  }
  while (Len > 0 && P[Len - 1] == ' ') {
    --Len;
  }
  return ParseDecimal(P, Len, Value);
}

// How a value is stored in its slot.
enum TSlotAction : unsigned char { saReplace, saUpper, saAppend };

struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view Name) const { return std::hash<std::string_view>()(Name); }
};

// The table's import names, upper case, each to the first entry that reads
// it, with the way each entry stores its value. Built per walk from the log
// field table, which the settings dialog may change between imports.
class TADIFNameTable {
public:
  TADIFNameTable()
  {
    for (int i = 1; i < FieldTagCount; ++i) {
      const TFieldTag& tag = FieldTags[size_t(i)];
      FActions[size_t(i)] = ActionOf(tag);
      if (tag.FromADIFName.isEmpty()) {
        continue;
      }
      std::string name = tag.FromADIFName.toStdString();
      for (char& c : name) {
        c = AsciiUpper(c);
      }
      FIndexes.emplace(std::move(name), i);  // the first entry keeps the name
    }
  }

  // -1 when no entry reads that name.
  int Find(const char* Name, qint64 Len) const
  {
    if (Len <= 0 || Len > qint64(sizeof(FBuffer))) {
      return -1;
    }
    for (qint64 i = 0; i < Len; ++i) {
      FBuffer[i] = AsciiUpper(Name[i]);
    }
    const auto it = FIndexes.find(std::string_view(FBuffer, size_t(Len)));
    return it == FIndexes.end() ? -1 : it->second;
  }

  TSlotAction Action(int Index) const { return FActions[size_t(Index)]; }

private:
  static TSlotAction ActionOf(const TFieldTag& Tag)
  {
    static const QStringList upper = {QStringLiteral("BandADIF"), QStringLiteral("WWLoc"), QStringLiteral("IOTA"),
                                      QStringLiteral("BandADIF_Rx")};
    static const QStringList replace = {
        QStringLiteral("Mode"),   QStringLiteral("SubMode"),  QStringLiteral("RSTR"),  QStringLiteral("RSTS"),
        QStringLiteral("Prefix"), QStringLiteral("Country"),  QStringLiteral("State"), QStringLiteral("County"),
        QStringLiteral("P150C"),  QStringLiteral("Continent")};
    if (upper.contains(Tag.FieldName)) {
      return saUpper;
    }
    if (replace.contains(Tag.FieldName)) {
      return saReplace;
    }
    // A short-text tag repeated within one record gives the values joined.
    return Tag.DataType == ftString ? saAppend : saReplace;
  }

  std::unordered_map<std::string, int, TNameHash, std::equal_to<>> FIndexes;
  std::array<TSlotAction, FieldTagCount> FActions{};
  mutable char FBuffer[64];
};

// Empties the slots but keeps their memory, so a long walk does not allocate
// per record.
void EmptyADIFValues()
{
  for (int i = 1; i < FieldTagCount; ++i) {
    QByteArray& slot = FieldTags[size_t(i)].ADIFValue;
    if (!slot.isEmpty()) {
      slot.resize(0);
    }
  }
}

void StoreValue(QByteArray& Slot, TSlotAction Action, const char* Value, qint64 Len)
{
  if (Action == saAppend) {
    Slot.append(Value, Len);
  } else {
    // Written over the slot's bytes: its memory stays from record to record.
    Slot.resize(Len);
    if (Len > 0) {
      std::memcpy(Slot.data(), Value, size_t(Len));
    }
  }
  if (Action == saUpper) {
    for (char& c : Slot) {
      c = AsciiUpper(c);
    }
  }
}

// The log's mode and sub-mode of the record's ADIF mode and sub-mode, in
// place; an ADIF mode the mapping does not know stays as read.
void ConvertModeSlots(int ModeIndex, int SubModeIndex)
{
  QByteArray& mode = FieldTags[size_t(ModeIndex)].ADIFValue;
  QByteArray& subMode = FieldTags[size_t(SubModeIndex)].ADIFValue;
  if (mode.isEmpty() && subMode.isEmpty()) {
    return;
  }
  QString logMode;
  QString logSubMode;
  if (ADIFModeToLogMode(mode, subMode, logMode, logSubMode)) {
    mode = EncodeText8(logMode);
    subMode = EncodeText8(logSubMode);
  }
}

// One walk over one text.
class TADIFWalker {
public:
  TADIFWalker(const char* Text, qint64 Size, const TADIFRecordHandler& Handler, const TADIFErrorLog& ErrorLog)
      : FText(Text), FSize(Size), FHandler(Handler), FErrorLog(ErrorLog)
  {
    FCallIndex = GetFieldTagIndex(QStringLiteral("Call"));
    FModeIndex = GetFieldTagIndex(QStringLiteral("Mode"));
    FSubModeIndex = GetFieldTagIndex(QStringLiteral("SubMode"));
  }

  void Run()
  {
    EmptyADIFValues();
    FCursor = HeaderEnd();
    while (FCursor < FSize && !FStopped) {
      const char* lt = static_cast<const char*>(std::memchr(FText + FCursor, '<', size_t(FSize - FCursor)));
      if (lt == nullptr) {
        break;
      }
      const qint64 tagStart = lt - FText;
      FCursor = tagStart + 1;
      if (FRecordStart < 0) {
        FRecordStart = tagStart;
      }
      const char* gt = static_cast<const char*>(std::memchr(FText + FCursor, '>', size_t(FSize - FCursor)));
      if (gt == nullptr) {
        break;
      }
      const qint64 tagEnd = gt - FText;
      try {
        HandleTag(tagStart + 1, tagEnd);
      } catch (const std::exception& E) {
        RejectRecord(QByteArray(E.what()), tagEnd + 1);
      }
    }
    // Text behind the last end-of-record tag is never handed over.
    EmptyADIFValues();
  }

  TADIFReadResult Result;

private:
  // The cursor right behind "<EOH>" in any case, or the text's start.
  qint64 HeaderEnd() const
  {
    qint64 pos = 0;
    while (pos < FSize) {
      const char* lt = static_cast<const char*>(std::memchr(FText + pos, '<', size_t(FSize - pos)));
      if (lt == nullptr) {
        return 0;
      }
      pos = lt - FText;
      if (FSize - pos >= 5 && SameTextNoCase(lt, 5, "<EOH>")) {
        return pos + 5;
      }
      ++pos;
    }
    return 0;
  }

  // The tag runs from NameStart up to the ">" at TagEnd.
  void HandleTag(qint64 NameStart, qint64 TagEnd)
  {
    const char* tag = FText + NameStart;
    const qint64 tagLen = TagEnd - NameStart;
    FCursor = TagEnd + 1;
    const char* colon = static_cast<const char*>(std::memchr(tag, ':', size_t(tagLen)));
    if (colon == nullptr) {
      if (tagLen >= 3 && SameTextNoCase(tag, 3, "EOR")) {
        EndOfRecord(TagEnd + 1);
      }
      return;  // any other bare tag is passed over
    }
    const qint64 nameLen = colon - tag;
    const char* lengthText = colon + 1;
    const char* typeColon =
        static_cast<const char*>(std::memchr(lengthText, ':', size_t(TagEnd - (colon + 1 - FText))));
    const qint64 lengthLen = (typeColon != nullptr ? typeColon : FText + TagEnd) - lengthText;
    qint64 length = 0;
    if (!ParseTagLength(lengthText, lengthLen, length) || length < 1) {
      return;
    }
    length = std::min(length, FSize - FCursor);
    const int index = FSkipRecord ? -1 : FNames.Find(tag, nameLen);
    if (index > 0) {
      StoreValue(FieldTags[size_t(index)].ADIFValue, FNames.Action(index), FText + FCursor, length);
    }
    FCursor += length;
  }

  void EndOfRecord(qint64 RecordEnd)
  {
    if (FSkipRecord) {
      // The rest of a record that was rejected before its end.
      FinishRecord();
      FSkipRecord = false;
      return;
    }
    // Until the handler returns, a refusal ends this record.
    FAtRecordEnd = true;
    ConvertModeSlots(FModeIndex, FSubModeIndex);
    if (IsStatisticRowCallBytes(FieldTags[size_t(FCallIndex)].ADIFValue)) {
      throw EADIFRecordRejected("The call is the reserved name of a statistics row, not a QSO");
    }
    const int percent = 100 - int(std::trunc(100.0 * double(FSize - FCursor) / double(FSize)));
    const bool goOn = FHandler(percent, FText + FRecordStart, int(RecordEnd - FRecordStart));
    FAtRecordEnd = false;
    if (!goOn) {
      FStopped = true;
      return;
    }
    ++Result.Records;
    FinishRecord();
  }

  void FinishRecord()
  {
    EmptyADIFValues();
    FRecordStart = -1;
  }

  // A record the handler or the reader refused: the error log gets the reason
  // and the record's text up to the current tag; a record refused before its
  // end-of-record tag has its remaining tags passed over, so no part of it is
  // handed over as a record of its own.
  void RejectRecord(const QByteArray& Reason, qint64 TextEnd)
  {
    const bool atRecordEnd = FAtRecordEnd;
    FAtRecordEnd = false;
    ++Result.Bad;
    if (FErrorLog && FRecordStart >= 0) {
      const QByteArray rule(40, '-');
      QByteArray text = rule + "\r\n" + Reason + "\r\n \r\n";
      text.append(FText + FRecordStart, TextEnd - FRecordStart);
      text += "\r\n" + rule + "\r\n";
      FErrorLog(text);
    }
    FinishRecord();
    FSkipRecord = !atRecordEnd;
  }

  const char* FText;
  qint64 FSize;
  const TADIFRecordHandler& FHandler;
  const TADIFErrorLog& FErrorLog;
  TADIFNameTable FNames;
  qint64 FCursor = 0;
  qint64 FRecordStart = -1;
  int FCallIndex = -1;
  int FModeIndex = -1;
  int FSubModeIndex = -1;
  bool FSkipRecord = false;
  bool FAtRecordEnd = false;
  bool FStopped = false;
};

}  // namespace

void ClearADIFValues()
{
  for (int i = 1; i < FieldTagCount; ++i) {
    FieldTags[size_t(i)].ADIFValue.clear();
  }
}

void SetADIFValueByFieldName(const QString& FieldName, const QString& Value)
{
  const QByteArray bytes = EncodeText8(Value);
  for (int i = 1; i < FieldTagCount; ++i) {
    if (FieldTags[size_t(i)].FieldName == FieldName) {
      FieldTags[size_t(i)].ADIFValue = bytes;
    }
  }
}

int ADIFToDate(const QByteArray& Text)
{
  qint64 year = 0;
  qint64 month = 0;
  qint64 day = 0;
  if (Text.size() != 8 || !ParseDecimal(Text.constData(), 4, year) || !ParseDecimal(Text.constData() + 4, 2, month) ||
      !ParseDecimal(Text.constData() + 6, 2, day)) {
    return -1;
  }
  const QDate date{int(year), int(month), int(day)};
  return date.isValid() ? int(DateToSerial(date)) : -1;
}

double ADIFToTime(const QByteArray& Text)
{
  if (Text.size() != 6 && Text.size() != 4) {
    return -1;
  }
  qint64 parts[3] = {0, 0, 0};
  for (qsizetype i = 0; i < Text.size() / 2; ++i) {
    if (!ParseDecimal(Text.constData() + 2 * i, 2, parts[i])) {
      return -1;
    }
  }
  const QTime time{int(parts[0]), int(parts[1]), int(parts[2])};
  return time.isValid() ? TimeToSerial(time) : -1;
}

bool ParseADIFText(const char* Text, qint64 Size, const TADIFRecordHandler& Handler, const TADIFErrorLog& ErrorLog,
                   TADIFReadResult* Result)
{
  if (Text != nullptr && Size > 0) {
    TADIFWalker walker(Text, Size, Handler, ErrorLog);
    walker.Run();
    if (Result != nullptr) {
      *Result = walker.Result;
    }
  } else if (Result != nullptr) {
    *Result = TADIFReadResult();
  }
  return true;
}

bool ImportADIFFile(const QString& FileName, const TADIFRecordHandler& Handler, const TADIFErrorLog& ErrorLog,
                    TADIFReadResult* Result)
{
  TADIFReadResult result;
  TMappedFile file(FileName);
  if (file.Content() == nullptr) {
    result.FileRead = false;
    if (Result != nullptr) {
      *Result = result;
    }
    MSG(QStringLiteral("Can not read file:\r\n") + FileName, QStringLiteral("Error convert from ADIF!"),
        mbOK | mbIconError);
    return false;
  }
  bool done = false;
  try {
    done = ParseADIFText(file.Content(), file.Size(), Handler, ErrorLog, &result);
  } catch (const std::exception&) {
    MSG(QStringLiteral("Error ConvertFromADIFStr!"), QStringLiteral("Error convert from ADIF!"), mbOK | mbIconError);
  }
  if (Result != nullptr) {
    *Result = result;
  }
  return done;
}
