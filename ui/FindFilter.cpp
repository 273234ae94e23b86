#include "ui/FindFilter.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "contest/statistic/SelectPeriodUnit.h"
#include "logstore/FieldTags.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

const QString Section;  // every key of a filter file is in the section with the empty name

// A condition text W with its joining word and its bound values.
class TFilterText {
public:
  void Add(const QString& Part)
  {
    FText += FJoin + Part;
    FJoin = QStringLiteral(" AND ");
  }
  // A parameter named Name + Number holding Value; its ":" name.
  QString Param(const QString& Name, TFieldType Type, const QVariant& Value)
  {
    const QString name = Name + QString::number(FParams.size());
    FParams.emplace_back(name, Type, Value);
    return QLatin1Char(':') + name;
  }
  // ":a,:b,..." for the texts of Values.
  QString ParamList(const QString& Name, const QStringList& Values)
  {
    QStringList names;
    for (const QString& value : Values) {
      names << Param(Name, ftString, value);
    }
    return names.join(QLatin1Char(','));
  }
  void AddParams(const std::vector<TFilterParamData>& Params)
  {
    FParams.insert(FParams.end(), Params.begin(), Params.end());
  }

  QString FText;
  QString FJoin;
  std::vector<TFilterParamData> FParams;
};

QString LikePattern(const QString& Text)
{
  return QString(Text).replace(QLatin1Char('*'), QLatin1Char('%'));
}

void AddInList(TFilterText& W, const QString& Lead, const QString& Name, const QStringList& Values)
{
  if (!Values.isEmpty()) {
    W.Add(Lead + W.ParamList(Name, Values) + QLatin1Char(')'));
  }
}

// Zones are numbers of the window's fixed lists; anything else is left out.
void AddZoneList(TFilterText& W, const QString& Lead, const QStringList& Values)
{
  QStringList numbers;
  for (const QString& value : Values) {
    bool ok = false;
    const int zone = value.toInt(&ok);
    if (ok) {
      numbers << QString::number(zone);
    }
  }
  if (!numbers.isEmpty()) {
    W.Add(Lead + numbers.join(QLatin1Char(',')) + QLatin1Char(')'));
  }
}

QString StateComparison(const TFindStateBox& Box)
{
  return QLatin1String(Box.Field) + QStringLiteral(" = ") +
         (Box.Value ? QStringLiteral("True") : QStringLiteral("False"));
}

void AddStates(TFilterText& W, const TFindFilterState& State)
{
  const std::vector<TFindStateBox>& boxes = FindStateBoxes();
  QStringList group;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (!State.States[i]) {
      continue;
    }
    if (State.OrMode) {
      group << StateComparison(boxes[i]);
    } else {
      W.Add(QLatin1Char('(') + StateComparison(boxes[i]) + QLatin1Char(')'));
    }
  }
  if (!group.isEmpty()) {
    W.Add(QLatin1Char('(') + group.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
  }
}

void AddDatePeriod(TFilterText& W, const TFindFilterState& State)
{
  const TDatePeriod period(State.UseFromDate, State.FromDate, State.UseToDate, State.ToDate);
  W.FText += period.AddDatePeriodSQL(W.FJoin.trimmed(), QString());
  TFilterData dates;
  dates.CreateFilterParamDataFromDatePeriod(State.UseFromDate, std::trunc(State.FromDate), State.UseToDate,
                                            std::trunc(State.ToDate));
  W.AddParams(dates.Params);
}

// The value text as a value of the field's type; invalid when it is none.
QVariant FieldValue(TFieldType Type, const QString& Text)
{
  const QString text = Text.trimmed();
  bool ok = false;
  switch (Type) {
    case ftInteger: {
      const qlonglong value = text.toLongLong(&ok);
      return ok ? QVariant(value) : QVariant();
    }
    case ftBoolean: {
      const QString lower = text.toLower();
      if (lower == QLatin1String("true") || lower == QLatin1String("yes") || lower == QLatin1String("1")) {
        return true;
      }
      if (lower == QLatin1String("false") || lower == QLatin1String("no") || lower == QLatin1String("0")) {
        return false;
      }
      return QVariant();
    }
    case ftFloat: {
      const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
      return ok ? QVariant(value) : QVariant();
    }
    case ftDate: {
      const QDate date = QDate::fromString(text, Qt::ISODate);
      if (date.isValid()) {
        return DateToSerial(date);
      }
      const double serial = text.toDouble(&ok);
      return ok ? QVariant(serial) : QVariant();
    }
    case ftTime: {
      QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
      if (!time.isValid()) {
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
      }
      return time.isValid() ? QVariant(TimeToSerial(time)) : QVariant();
    }
    default:
      return QVariant();
  }
}

bool IsTextType(TFieldType Type)
{
  return Type == ftString || Type == ftMemo;
}

// The part of one free condition, or a warning.
struct TFramePart {
  QString Part;
  QString Warning;
};

TFramePart EmptinessPart(const QString& Field, TFieldType Type, bool NotEmpty)
{
  if (IsTextType(Type)) {
    return {NotEmpty
                ? QLatin1Char('(') + Field + QStringLiteral(" IS NOT NULL AND ") + Field + QStringLiteral(" <> '')")
                : QLatin1Char('(') + Field + QStringLiteral(" IS NULL OR ") + Field + QStringLiteral(" = '')"),
            QString()};
  }
  return {QLatin1Char('(') + Field + (NotEmpty ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
          QString()};
}

TFramePart ValuePart(TFilterText& W, const TFindFrameState& Frame, const QString& Field, TFieldType Type, int Number)
{
  if (Frame.Value.isEmpty()) {
    return {QString(), QStringLiteral("Field name or/and field value for Custum field1 is empty!")};
  }
  const QString name = QStringLiteral("FindValue") + QString::number(Number) + QLatin1Char('_');
  if (Type == ftString) {
    return {QLatin1Char('(') + Field + QStringLiteral(" LIKE ") + W.Param(name, ftString, LikePattern(Frame.Value)) +
                QLatin1Char(')'),
            QString()};
  }
  if (Type == ftMemo || Type == ftUnknown) {
    return {};
  }
  const QVariant value = FieldValue(Type, Frame.Value);
  if (!value.isValid()) {
    return {QString(), QStringLiteral("The value \"") + Frame.Value + QStringLiteral("\" of custom field ") +
                           QString::number(Number) + QStringLiteral(" does not suit the field ") + Frame.FieldName +
                           QLatin1Char('!')};
  }
  return {QLatin1Char('(') + Field + QStringLiteral(" = ") + W.Param(name, Type, value) + QLatin1Char(')'), QString()};
}

// Field names come from the window's editable list or a file: only names
// of the log field model reach the SQL, quoted.
TFramePart FramePart(TFilterText& W, const TFindFrameState& Frame, int Number)
{
  if (Frame.CustomCommand && !Frame.NotEmpty && !Frame.Empty) {
    if (Frame.CustomWHERE.trimmed().isEmpty()) {
      return {QString(), QStringLiteral("Field name or/and custom WHERE value for Custum field1 is empty!")};
    }
    return {QLatin1Char('(') + Frame.CustomWHERE + QLatin1Char(')'), QString()};
  }
  if (Frame.FieldName.trimmed().isEmpty()) {
    return {QString(), Frame.NotEmpty || Frame.Empty
                           ? QStringLiteral("Field name for Custum field1 is empty!")
                           : QStringLiteral("Field name or/and field value for Custum field1 is empty!")};
  }
  const int index = GetFieldTagIndex(Frame.FieldName.trimmed());
  if (index <= 0) {
    return {QString(), QStringLiteral("The field name \"") + Frame.FieldName + QStringLiteral("\" of custom field ") +
                           QString::number(Number) + QStringLiteral(" is no log field!")};
  }
  const QString field = QuoteSqlName(GetFieldTagName(index));
  const TFieldType type = FieldTags[size_t(index)].DataType;
  if (Frame.NotEmpty || Frame.Empty) {
    return EmptinessPart(field, type, Frame.NotEmpty);
  }
  return ValuePart(W, Frame, field, type, Number);
}

// The grouping entry of a frame: its GROUP BY text or its unique field.
QString FrameGrouping(const TFindFrameState& Frame)
{
  if (Frame.CustomCommand) {
    return Frame.CustomORDERBY.trimmed();
  }
  const int index = GetFieldTagIndex(Frame.FieldName.trimmed());
  return Frame.Unique && index > 0 ? QuoteSqlName(GetFieldTagName(index)) : QString();
}

void AddFrames(TFilterText& W, const TFindFilterState& State, QStringList& Grouping, QStringList& Warnings)
{
  for (int i = 0; i < FindFrameCount; ++i) {
    const TFindFrameState& frame = State.Frames[size_t(i)];
    if (!frame.CustomField) {
      continue;
    }
    if (!W.FText.isEmpty()) {
      W.FJoin = QStringLiteral(" AND ");
    }
    const TFramePart part = FramePart(W, frame, i + 1);
    if (!part.Warning.isEmpty()) {
      Warnings << part.Warning;
    } else if (!part.Part.isEmpty()) {
      W.Add(part.Part);
    }
    const QString grouping = FrameGrouping(frame);
    if (!grouping.isEmpty()) {
      Grouping << grouping;
    }
  }
}

void AddClub(TFilterText& W, const TFindFilterState& State, const QString& UserDataBaseFile, TFilterData& Filter)
{
  if (State.ClubName.isEmpty()) {
    return;
  }
  const QString subquery = QStringLiteral("Call IN (SELECT Call FROM ") + QLatin1String(FilterDatabaseSchema) +
                           QStringLiteral(".ClubMembers WHERE Club = ") +
                           W.Param(QStringLiteral("ClubName"), ftString, State.ClubName) + QLatin1Char(')');
  W.FText = W.FText.isEmpty() ? QLatin1Char(' ') + subquery : W.FText + QStringLiteral(" AND ") + subquery;
  Filter.AttachedFile = UserDataBaseFile;
}

// The key columns of a grouping item: without and with further entries.
const char* const GroupKeys[] = {
    "",
    "Call",
    "Call, BandADIF",
    "Call, Mode",
    "Call, BandADIF, Mode",
    "Country",
    "Country, BandADIF",
    "Country, Mode",
    "Country, BandADIF, Mode",
};

// Of every group of QSOs that pass W only the one entered last (the highest
// KeyField). The keys come straight from the grouping: joining them back to
// the log, as a key query could, gives the same rows at twice the cost.
QString GroupedFilter(const QString& W, int DupesIndex, const QStringList& Grouping, const QString& LogName)
{
  const QString keys = QLatin1String(GroupKeys[DupesIndex]);
  const QString K = Grouping.isEmpty() ? keys + QLatin1Char(' ') : keys + QStringLiteral(", ") + Grouping.join(", ");
  const QString where = W.isEmpty() ? QString() : QStringLiteral(" WHERE ") + W + QLatin1Char(' ');
  return QStringLiteral(" KeyField IN (SELECT MAX(KeyField) FROM ") + QuoteSqlName(LogName) + QLatin1Char(' ') + where +
         QStringLiteral(" GROUP BY ") + K + QLatin1Char(')');
}

// ---- filter files

QString FrameKey(const char* Component, int Frame)
{
  return QLatin1String(Component) + QStringLiteral("FindFrame_") + QString::number(Frame + 1);
}

const char* const ContinentBoxes[] = {"UseEUCheckBox", "UseASCheckBox", "UseAFCheckBox",
                                      "UseNACheckBox", "UseSACheckBox", "UseOCCheckBox"};

struct TListKey {
  const char* Name;
  QStringList TFindFilterState::*List;
};
const TListKey CheckLists[] = {
    {"BandEdit", &TFindFilterState::Bands},        {"ModeEdit", &TFindFilterState::Modes},
    {"WAZEdit", &TFindFilterState::WAZ},           {"ITUEdit", &TFindFilterState::ITU},
    {"CountryEdit", &TFindFilterState::Countries},
};

void SaveFrame(TQZIniFile& File, const TFindFrameState& Frame, int I)
{
  File.WriteBool(Section, FrameKey("CustomFieldCheckBox", I), Frame.CustomField);
  File.WriteBool(Section, FrameKey("NotEmptyCheckbox", I), Frame.NotEmpty);
  File.WriteBool(Section, FrameKey("EmptyCheckbox", I), Frame.Empty);
  File.WriteBool(Section, FrameKey("CustomCommandCheckBox", I), Frame.CustomCommand);
  File.WriteString(Section, FrameKey("CustomWHERECommandEdit", I), Frame.CustomWHERE);
  File.WriteString(Section, FrameKey("FieldNameComboBox", I), Frame.FieldName);
  File.WriteString(Section, FrameKey("ValueEdit", I), Frame.Value);
  File.WriteBool(Section, FrameKey("UniqueCheckBox", I), Frame.Unique);
  File.WriteString(Section, FrameKey("CustomORDERBYCommandEdit", I), Frame.CustomORDERBY);
}

void LoadFrame(const TQZIniFile& File, TFindFrameState& Frame, int I)
{
  Frame.CustomField = File.ReadBool(Section, FrameKey("CustomFieldCheckBox", I), false);
  Frame.NotEmpty = File.ReadBool(Section, FrameKey("NotEmptyCheckbox", I), false);
  Frame.Empty = File.ReadBool(Section, FrameKey("EmptyCheckbox", I), false);
  Frame.CustomCommand = File.ReadBool(Section, FrameKey("CustomCommandCheckBox", I), false);
  Frame.CustomWHERE = File.ReadString(Section, FrameKey("CustomWHERECommandEdit", I), QString());
  Frame.FieldName = File.ReadString(Section, FrameKey("FieldNameComboBox", I), QString());
  Frame.Value = File.ReadString(Section, FrameKey("ValueEdit", I), QString());
  Frame.Unique = File.ReadBool(Section, FrameKey("UniqueCheckBox", I), false);
  Frame.CustomORDERBY = File.ReadString(Section, FrameKey("CustomORDERBYCommandEdit", I), QString());
}

double ReadDay(const TQZIniFile& File, const QString& Key, double Today)
{
  return File.ReadInteger(Section, Key, qint32(Today));
}

}  // namespace

const std::vector<TFindStateBox>& FindStateBoxes()
{
  // Per service: received, not received, sent, not sent.
  static const std::vector<TFindStateBox> boxes = {
      {"OnlySelectedQSOCheckBox", "SelectField", true},
      {"QSOVerifiedCheckBox", "QSOVerified", true},
      {"Not_QSOVerifiedCheckBox", "QSOVerified", false},
      {"QSLRCheckBox", "QSLR", true},
      {"Not_QSLRCheckBox", "QSLR", false},
      {"QSLSCheckBox", "QSLS", true},
      {"Not_QSLSCheckBox", "QSLS", false},
      {"LoTWQSLRCheckBox", "LoTWR", true},
      {"Not_LoTWQSLRCheckBox", "LoTWR", false},
      {"LoTWQSLSCheckBox", "LoTWS", true},
      {"Not_LoTWQSLSCheckBox", "LoTWS", false},
      {"eQSLRCheckBox", "eQSLR", true},
      {"Not_eQSLRCheckBox", "eQSLR", false},
      {"eQSLSCheckBox", "eQSLS", true},
      {"Not_eQSLSCheckBox", "eQSLS", false},
      {"ClublogRCheckBox", "ClublogR", true},
      {"Not_ClublogRCheckBox", "ClublogR", false},
      {"ClublogSCheckBox", "ClublogS", true},
      {"Not_ClublogSCheckBox", "ClublogS", false},
      {"HamlogRCheckBox", "HamlogR", true},
      {"Not_HamlogRCheckBox", "HamlogR", false},
      {"HamlogSCheckBox", "HamlogS", true},
      {"Not_HamlogSCheckBox", "HamlogS", false},
  };
  return boxes;
}

const QStringList& DupesQSOItems()
{
  static const QStringList items = {
      QStringLiteral("All QSO"),
      QStringLiteral("Only ONE QSO to Call"),
      QStringLiteral("Only ONE QSO to Call on Band"),
      QStringLiteral("Only ONE QSO to Call this Mode"),
      QStringLiteral("Only ONE QSO for Call on Band this Mode "),
      QStringLiteral("Only ONE QSO to Country"),
      QStringLiteral("Only ONE QSO to Country on Band"),
      QStringLiteral("Only ONE QSO to Country this Mode"),
      QStringLiteral("Only ONE QSO for Country on Band this Mode "),
  };
  return items;
}

const QStringList& FindContinents()
{
  static const QStringList continents = {"EU", "AS", "AF", "NA", "SA", "OC"};
  return continents;
}

QStringList FindFrameFieldNames()
{
  QStringList names;
  for (int i = 8; i < FieldTagCount; ++i) {
    if (FieldTags[size_t(i)].DataType != ftMemo && !FieldTags[size_t(i)].FieldName.isEmpty()) {
      names << FieldTags[size_t(i)].FieldName;
    }
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

TFindFilterState ClearedFindFilterState(double Now)
{
  TFindFilterState state;
  state.FromDate = Now;
  state.ToDate = Now;
  return state;
}

TFindFilterResult BuildFindFilter(const TFindFilterState& State, const QString& LogName,
                                  const QString& UserDataBaseFile)
{
  TFindFilterResult result;
  TFilterText W;
  if (!State.Call.isEmpty()) {
    W.Add(QStringLiteral("(Call LIKE ") + W.Param(QStringLiteral("FindCall"), ftString, LikePattern(State.Call)) +
          QLatin1Char(')'));
  }
  AddInList(W, QStringLiteral(" Call IN("), QStringLiteral("FindCalls"), State.Calls);
  AddInList(W, QStringLiteral(" BandADIF IN("), QStringLiteral("FindBand"), State.Bands);
  AddInList(W, QStringLiteral(" Mode IN("), QStringLiteral("FindMode"), State.Modes);
  AddZoneList(W, QStringLiteral(" WAZ IN("), State.WAZ);
  AddZoneList(W, QStringLiteral(" ITU IN("), State.ITU);
  if (State.UseCountry) {
    AddInList(W, QStringLiteral(" Country IN("), QStringLiteral("FindCountry"), State.Countries);
  }
  QStringList continents;
  for (size_t i = 0; i < State.Continents.size(); ++i) {
    if (State.Continents[i]) {
      continents << FindContinents()[qsizetype(i)];
    }
  }
  AddInList(W, QStringLiteral(" Continent IN ("), QStringLiteral("FindContinent"), continents);
  AddStates(W, State);
  AddDatePeriod(W, State);
  QStringList grouping;
  AddFrames(W, State, grouping, result.Warnings);
  AddClub(W, State, UserDataBaseFile, result.Filter);
  const int dupes = State.DupesIndex > 0 && State.DupesIndex < DupesQSOItems().size() ? State.DupesIndex : 0;
  result.Filter.FilterStr = dupes == 0 ? W.FText : GroupedFilter(W.FText, dupes, grouping, LogName);
  result.Filter.Params = std::move(W.FParams);
  return result;
}

void SaveFindFilter(TQZIniFile& File, const TFindFilterState& State)
{
  File.WriteBool(Section, QStringLiteral("FromDateCheckBox"), State.UseFromDate);
  File.WriteBool(Section, QStringLiteral("ToDateCheckBox"), State.UseToDate);
  File.WriteInteger(Section, QStringLiteral("FromDateEdit"), qint32(std::trunc(State.FromDate)));
  File.WriteInteger(Section, QStringLiteral("ToDateEdit"), qint32(std::trunc(State.ToDate)));
  File.WriteString(Section, QStringLiteral("CallEdit"), State.Call);
  File.WriteList(Section, QStringLiteral("CallsListBox"), State.Calls);
  for (const TListKey& list : CheckLists) {
    File.WriteList(Section, QLatin1String(list.Name), State.*list.List);
  }
  File.WriteBool(Section, QStringLiteral("UseCountryCheckBox"), State.UseCountry);
  for (size_t i = 0; i < State.Continents.size(); ++i) {
    File.WriteBool(Section, QLatin1String(ContinentBoxes[i]), State.Continents[i]);
  }
  const std::vector<TFindStateBox>& boxes = FindStateBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    File.WriteBool(Section, QLatin1String(boxes[i].Name), State.States[i]);
  }
  File.WriteBool(Section, QStringLiteral("OR_AND_CheckBox"), State.OrMode);
  File.WriteString(Section, QStringLiteral("ClubNameEdit"), State.ClubName);
  File.WriteString(Section, QStringLiteral("DupesQSOCheckComboBox"),
                   DupesQSOItems().value(State.DupesIndex, DupesQSOItems().first()));
  for (int i = 0; i < FindFrameCount; ++i) {
    SaveFrame(File, State.Frames[size_t(i)], i);
  }
}

void LoadFindFilter(const TQZIniFile& File, TFindFilterState& State, double Today)
{
  State.UseFromDate = File.ReadBool(Section, QStringLiteral("FromDateCheckBox"), false);
  State.UseToDate = File.ReadBool(Section, QStringLiteral("ToDateCheckBox"), false);
  State.FromDate = ReadDay(File, QStringLiteral("FromDateEdit"), Today);
  State.ToDate = ReadDay(File, QStringLiteral("ToDateEdit"), Today);
  State.Call = File.ReadString(Section, QStringLiteral("CallEdit"), QString());
  File.ReadList(Section, QStringLiteral("CallsListBox"), State.Calls);
  for (const TListKey& list : CheckLists) {
    File.ReadClearList(Section, QLatin1String(list.Name), State.*list.List);
  }
  State.UseCountry = File.ReadBool(Section, QStringLiteral("UseCountryCheckBox"), false);
  for (size_t i = 0; i < State.Continents.size(); ++i) {
    State.Continents[i] = File.ReadBool(Section, QLatin1String(ContinentBoxes[i]), false);
  }
  const std::vector<TFindStateBox>& boxes = FindStateBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    State.States[i] = File.ReadBool(Section, QLatin1String(boxes[i].Name), false);
  }
  State.OrMode = File.ReadBool(Section, QStringLiteral("OR_AND_CheckBox"), false);
  State.ClubName = File.ReadString(Section, QStringLiteral("ClubNameEdit"), QString());
  State.DupesIndex =
      std::max(0, int(DupesQSOItems().indexOf(File.ReadString(Section, QStringLiteral("DupesQSOCheckComboBox"), {}))));
  for (int i = 0; i < FindFrameCount; ++i) {
    LoadFrame(File, State.Frames[size_t(i)], i);
  }
}

bool ConfirmLoadedCustomSQL(TFindFilterState& State)
{
  QStringList texts;
  for (int i = 0; i < FindFrameCount; ++i) {
    const TFindFrameState& frame = State.Frames[size_t(i)];
    if (!frame.CustomCommand) {
      continue;
    }
    const QString field = QStringLiteral("Custom field ") + QString::number(i + 1);
    if (!frame.CustomWHERE.trimmed().isEmpty()) {
      texts << field + QStringLiteral(" WHERE: ") + frame.CustomWHERE;
    }
    if (!frame.CustomORDERBY.trimmed().isEmpty()) {
      texts << field + QStringLiteral(" GROUP BY: ") + frame.CustomORDERBY;
    }
  }
  if (texts.isEmpty()) {
    return true;
  }
  const QString question = QStringLiteral("The filter file holds custom SQL commands:\r\n\r\n") +
                           texts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nUse them?");
  if (MSG(question, QStringLiteral("Warning!"), mbYesNo | mbIconWarning) == idYes) {
    return true;
  }
  for (TFindFrameState& frame : State.Frames) {
    if (frame.CustomCommand) {
      frame.CustomCommand = false;
      frame.CustomWHERE.clear();
      frame.CustomORDERBY.clear();
    }
  }
  return false;
}

QStringList ClubNamesOf(const QString& File)
{
  QStringList clubs;
  TSqlConnection user;
  if (!user.Open(File, somExisting)) {
    return clubs;
  }
  try {
    TSqlStatement list = user.Prepare(QStringLiteral("SELECT DISTINCT Club FROM ClubMembers "));
    while (list.Step()) {
      clubs << list.ColumnText(0);
    }
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Club names of ") + File + QStringLiteral(": ") + e.Text());
  }
  return clubs;
}
