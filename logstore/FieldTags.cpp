#include "logstore/FieldTags.h"

#include "Utils/IniFile.h"
#include "platform/CodePage.h"

#include <QStringList>

#include <algorithm>

std::array<TFieldTag, FieldTagCount> FieldTags;
QString FieldTagsSelectTemplate;

namespace {

// The table as the program ships it, before INI/ADIF.ini. One ADIF name
// serves import and export.
struct TFieldTagDefault {
  const char* FieldName;
  TFieldType DataType;
  qint32 Size;
  const char* ADIFName;
  bool ExportToADIFFile;
  bool SendToServers;
  bool ADIFVisible;
};

// clang-format off
constexpr TFieldTagDefault FieldTagDefaults[FieldTagCount] = {
    {"KeyField", ftInteger, 0, "", false, false, false},
    {"Call", ftString, 50, "CALL", true, true, true},
    {"DateQSO", ftDate, 0, "QSO_DATE", true, true, true},
    {"TimeQSO", ftTime, 0, "TIME_ON", true, true, true},
    {"Freq", ftFloat, 0, "FREQ", true, true, true},
    {"BandADIF", ftString, 10, "BAND", true, true, true},
    {"BandType", ftFloat, 0, "APP_ZELQO_BANDTYPE", false, false, true},
    {"Mode", ftString, 20, "MODE", true, true, true},
    {"SubMode", ftString, 50, "SUBMODE", true, true, true},
    {"RSTR", ftString, 15, "RST_RCVD", true, true, true},
    {"RSTS", ftString, 15, "RST_SENT", true, true, true},
    {"Name", ftString, 255, "NAME", true, true, true},
    {"QTH", ftString, 255, "QTH", true, true, true},
    {"Info", ftString, 255, "NOTES", true, true, true},
    {"Via", ftString, 100, "QSL_VIA", true, true, true},
    {"Address", ftMemo, 0, "ADDRESS", true, true, true},
    {"WWLoc", ftString, 10, "GRIDSQUARE", true, true, true},
    {"RIG", ftString, 50, "RIG", true, true, true},
    {"PWR", ftString, 50, "RX_PWR", true, true, true},
    {"Ant", ftString, 50, "ANT_EL", true, true, true},
    {"IOTA", ftString, 6, "IOTA", true, true, true},
    {"EMail", ftString, 255, "EMAIL", true, true, true},
    {"User1", ftString, 255, "USER1", true, true, true},
    {"User2", ftString, 255, "USER2", true, true, true},
    {"User3", ftString, 255, "USER3", true, true, true},
    {"User4", ftString, 255, "USER4", true, true, true},
    {"User5", ftString, 255, "USER5", true, true, true},
    {"User6", ftString, 255, "USER6", true, true, true},
    {"User7", ftString, 255, "USER7", true, true, true},
    {"User8", ftString, 255, "USER8", true, true, true},
    {"User9", ftString, 255, "USER9", true, true, true},
    {"User10", ftString, 255, "USER10", true, true, true},
    {"SATMode", ftString, 50, "SAT_MODE", true, true, true},
    {"SATName", ftString, 50, "SAT_NAME", true, true, true},
    {"ContestName", ftString, 255, "CONTEST_ID", true, true, true},
    {"ContestNrSend", ftString, 30, "STX_STRING", true, true, true},
    {"ContestNrReceive", ftString, 30, "SRX_STRING", true, true, true},
    {"PropagationMode", ftString, 30, "PROP_MODE", true, true, true},
    {"Operator", ftString, 50, "OPERATOR", true, true, true},
    {"MyState", ftString, 100, "MY_STATE", true, true, true},
    {"MyCounty", ftString, 255, "MY_CNTY", true, true, true},
    {"MyIOTA", ftString, 6, "MY_IOTA", true, true, true},
    {"MyLocator", ftString, 10, "MY_GRIDSQUARE", true, true, true},
    {"MyWFF", ftString, 30, "MY_WFF", true, true, true},
    {"MyRIG", ftString, 50, "MY_RIG", true, true, true},
    {"MyPower", ftString, 50, "TX_PWR", true, true, true},
    {"MyAnt", ftString, 50, "MY_ANTENNA", true, true, true},
    {"WFF", ftString, 30, "WFF", true, true, true},
    {"QSLRequest", ftBoolean, 0, "APP_ZELQO_QSLREQUEST", false, false, true},
    {"QSLR", ftBoolean, 0, "QSL_RCVD", true, true, true},
    {"QSLS", ftBoolean, 0, "QSL_SENT", true, true, true},
    {"LoTWR", ftBoolean, 0, "LOTW_QSL_RCVD", true, true, true},
    {"LoTWS", ftBoolean, 0, "LOTW_QSL_SENT", true, true, true},
    {"eQSLR", ftBoolean, 0, "EQSL_QSL_RCVD", true, true, true},
    {"eQSLS", ftBoolean, 0, "EQSL_QSL_SENT", true, true, true},
    {"ClublogR", ftBoolean, 0, "APP_ZELQO_CLUBLOGR", false, false, true},
    {"ClublogS", ftBoolean, 0, "APP_ZELQO_CLUBLOGS", false, false, true},
    {"Prefix", ftString, 10, "PFX", true, true, true},
    {"Aindex", ftInteger, 0, "A_INDEX", true, true, true},
    {"Kindex", ftInteger, 0, "K_INDEX", true, true, true},
    {"SFIindex", ftInteger, 0, "SFI", true, true, true},
    {"Distance", ftFloat, 0, "DISTANCE", true, true, true},
    {"SelectField", ftBoolean, 0, "", false, false, false},
    {"Country", ftString, 10, "DXCC", true, true, true},
    {"WAZ", ftInteger, 0, "CQZ", true, true, true},
    {"ITU", ftInteger, 0, "ITUZ", true, true, true},
    {"FlagNumer", ftInteger, 0, "", false, false, false},
    {"State", ftString, 100, "STATE", true, true, true},
    {"County", ftString, 255, "CNTY", true, true, true},
    {"QSLR_Date", ftDate, 0, "QSLRDATE", true, true, true},
    {"QSLS_Date", ftDate, 0, "QSLSDATE", true, true, true},
    {"QSLR_Legend", ftString, 30, "QSL_RCVD_VIA", true, true, true},
    {"QSLS_Legend", ftString, 30, "QSL_SENT_VIA", true, true, true},
    {"QSOVerified", ftBoolean, 0, "APP_ZELQO_QSOVERIFIED", false, false, true},
    {"QSOVerifiedBy", ftString, 255, "", false, false, true},
    {"ContestMults", ftString, 30, "APP_ZELQO_CONTESTMULTS", false, false, true},
    {"ContestPoints", ftInteger, 0, "APP_ZELQO_CONTESTPOINTS", false, false, true},
    {"Photo", ftMemo, 0, "", false, false, false},
    {CountryByHandField, ftBoolean, 0, "", false, false, true},
    {"Color", ftInteger, 0, "APP_ZELQO_COLOR", false, false, true},
    {"PrintQueue", ftString, 3, "APP_ZELQO_PRINTQUEUE", false, false, true},
    {"DateQSO_Off", ftDate, 0, "QSO_DATE_OFF", true, true, true},
    {"TimeQSO_Off", ftTime, 0, "TIME_OFF", true, true, true},
    {"Freq_Rx", ftFloat, 0, "FREQ_RX", true, true, true},
    {"BandADIF_Rx", ftString, 10, "BAND_RX", true, true, true},
    {"P150C", ftString, 10, "APP_ZELQO_P150C", false, false, true},
    {"Continent", ftString, 2, "CONT", true, true, true},
    {"StationCallsign", ftString, 50, "STATION_CALLSIGN", true, true, true},
    {"HamlogR", ftBoolean, 0, "APP_HAMLOG_QSO_CFM", false, false, true},
    {"HamlogS", ftBoolean, 0, "APP_ZELQO_HAMLOGS", false, false, true},
    {"User11", ftBoolean, 0, "USER11", true, true, true},
    {"User12", ftBoolean, 0, "USER12", true, true, true},
    {"User13", ftBoolean, 0, "USER13", true, true, true},
    {"User14", ftBoolean, 0, "USER14", true, true, true},
    {"User15", ftBoolean, 0, "USER15", true, true, true},
    {"User16", ftBoolean, 0, "USER16", true, true, true},
    {"User17", ftBoolean, 0, "USER17", true, true, true},
    {"User18", ftBoolean, 0, "USER18", true, true, true},
    {"User19", ftBoolean, 0, "USER19", true, true, true},
    {"User20", ftBoolean, 0, "USER20", true, true, true},
};
// clang-format on

struct TLegacyEntryCode {
  int Code;
  int Index;
};

// Old QSO-entry line codes and the log fields they stood for.
constexpr TLegacyEntryCode LegacyEntryCodes[] = {
    {1, 1},    {2, 2},    {3, 3},    {4, 4},    {5, 7},    {6, 5},    {101, 10}, {102, 9},  {103, 11},
    {104, 12}, {105, 13}, {106, 14}, {108, 16}, {109, 17}, {110, 18}, {111, 19}, {112, 20}, {113, 67},
    {114, 68}, {115, 21}, {116, 22}, {117, 23}, {118, 24}, {119, 32}, {120, 33}, {121, 34}, {122, 35},
    {123, 36}, {124, 37}, {125, 74}, {126, 38}, {127, 39}, {128, 40}, {129, 41}, {130, 42}, {131, 43},
    {132, 44}, {133, 45}, {134, 46}, {135, 47}, {136, 75}, {137, 72}, {138, 71}, {139, 25}, {140, 26},
    {141, 27}, {142, 28}, {143, 29}, {144, 30}, {145, 31}, {146, 8},  {190, 80},
};

// Columns that hold call signs compare without letter case, as the old
// database engine compared all text.
constexpr const char* CallSignFields[] = {"Call", "Via", "Operator", "StationCallsign"};

void FillDefaults()
{
  for (int i = 0; i < FieldTagCount; ++i) {
    const TFieldTagDefault& source = FieldTagDefaults[i];
    TFieldTag tag;
    tag.FieldName = QLatin1String(source.FieldName);
    tag.DataType = source.DataType;
    tag.Size = source.Size;
    tag.FromADIFName = source.ADIFName;
    tag.ToADIFName = source.ADIFName;
    tag.ExportToADIFFile = source.ExportToADIFFile;
    tag.SendToServers = source.SendToServers;
    tag.ADIFVisible = source.ADIFVisible;
    FieldTags[size_t(i)] = tag;
  }
}

void BuildSelectTemplate()
{
  QStringList names;
  for (const TFieldTag& tag : FieldTags) {
    names.append(tag.FieldName);
  }
  FieldTagsSelectTemplate =
      QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM %LOGNAME%");
}

QByteArray ReadADIFName(const TQZIniFile& Ini, const QString& Section, const char* Key, const QByteArray& Current)
{
  return EncodeText8(Ini.ReadString(Section, QLatin1String(Key), DecodeText8(Current)).toUpper());
}

const TFieldTag* FindFieldTag(const QString& Name)
{
  const int index = GetFieldTagIndex(Name);
  return index < 0 ? nullptr : &FieldTags[size_t(index)];
}

}  // namespace

void InitFieldTags(const QString& DataFolder)
{
  FillDefaults();
  LoadFieldTagADIFNames(DataFolder);
  BuildSelectTemplate();
}

void LoadFieldTagADIFNames(const QString& DataFolder)
{
  TQZIniFile ini(DataFolder + QStringLiteral("/INI/ADIF.ini"));
  // Only the ADIF page of the settings dialog writes this file.
  ini.SaveWhenExit = false;
  for (int i = 1; i < FieldTagCount; ++i) {
    TFieldTag& tag = FieldTags[size_t(i)];
    if (!tag.ADIFVisible) {
      continue;
    }
    const QString& section = tag.FieldName;
    tag.FromADIFName = ReadADIFName(ini, section, "FromADIFName", tag.FromADIFName);
    tag.ToADIFName = ReadADIFName(ini, section, "ToADIFName", tag.ToADIFName);
    tag.ExportToADIFFile = ini.ReadBool(section, QStringLiteral("ExportToADIFFile"), tag.ExportToADIFFile);
    tag.SendToServers = ini.ReadBool(section, QStringLiteral("SendToServers"), tag.SendToServers);
  }
}

int GetFieldTagCount()
{
  return FieldTagCount;
}

QString GetFieldTagName(int Index)
{
  return FieldTags.at(size_t(Index)).FieldName;
}

int GetFieldTagIndex(const QString& Name)
{
  const auto it =
      std::find_if(FieldTags.begin(), FieldTags.end(), [&Name](const TFieldTag& Tag) { return Tag.FieldName == Name; });
  return it == FieldTags.end() ? -1 : int(it - FieldTags.begin());
}

TFieldType GetFieldTagDataType(const QString& Name)
{
  const TFieldTag* tag = FindFieldTag(Name);
  return tag == nullptr ? ftUnknown : tag->DataType;
}

qint32 GetFieldTagSize(const QString& Name)
{
  const TFieldTag* tag = FindFieldTag(Name);
  return tag == nullptr ? 0 : tag->Size;
}

bool IsHiddenLogField(const QString& Name)
{
  return Name == QLatin1String("KeyField") || Name == QLatin1String("BandType") || Name == QLatin1String("Color");
}

void SetFieldTagParams(TLogRecord& Values)
{
  for (size_t i = 0; i < FieldTags.size(); ++i) {
    FieldTags[i].Param = &Values[i];
  }
}

namespace {

QVariant DefaultInsertValue(TFieldType Type)
{
  if (Type == ftString) {
    return QString(QLatin1String(""));
  }
  if (Type == ftBoolean) {
    return false;
  }
  return QVariant();
}

}  // namespace

void ResetInsertParameters()
{
  for (int i = 1; i < FieldTagCount; ++i) {
    TFieldTag& tag = FieldTags[size_t(i)];
    if (tag.Param != nullptr) {
      *tag.Param = DefaultInsertValue(tag.DataType);
    }
  }
}

void ResetInsertValues(TLogRecord& Values)
{
  for (int i = 1; i < FieldTagCount; ++i) {
    Values[size_t(i)] = DefaultInsertValue(FieldTags[size_t(i)].DataType);
  }
}

int LegacyEntryCodeToFieldIndex(int Code)
{
  for (const TLegacyEntryCode& entry : LegacyEntryCodes) {
    if (entry.Code == Code) {
      return entry.Index;
    }
  }
  return 0;
}

QString GetFieldTagSQLType(int Index)
{
  if (Index == 0) {
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  }
  const TFieldTag& tag = FieldTags[size_t(Index)];
  switch (tag.DataType) {
    case ftString:
    case ftMemo: {
      const bool isCall = std::any_of(std::begin(CallSignFields), std::end(CallSignFields),
                                      [&tag](const char* Name) { return tag.FieldName == QLatin1String(Name); });
      return isCall ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("TEXT");
    }
    case ftBoolean:
      return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case ftInteger:
      return QStringLiteral("INTEGER");
    case ftFloat:
    case ftDate:
    case ftTime:
      return QStringLiteral("REAL");
    case ftUnknown:
      break;
  }
  return QString();
}
