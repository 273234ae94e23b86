#include "ui/QSOEntryLogic.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "logstore/StateCounty.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "refdata/SunRiseSet.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/QSOEntryDialogs.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Default log fields of lines 0..9: first and second field.
constexpr int DefaultBinding[MaxLineEditCount][2] = {
    {efCall, NextCallTag}, {efRSTR, efRSTS}, {efName, efQTH}, {efVia, efWWLoc}, {efState, efCounty},
    {efIOTA, 47},          {22, 23},         {24, 25},        {26, 27},         {28, 29},
};

// The legacy "_Tag" key is read with this default, which stands for absent.
constexpr int AbsentLegacyTag = 11111;

QString Key(const QString& Component, const char* Suffix)
{
  return Component + QLatin1String(Suffix);
}

int FieldIndexOf(const char* Name)
{
  return GetFieldTagIndex(QLatin1String(Name));
}

// The PC's offset from UTC in hours (the sun times are given in its zone).
double GetUTCOffsetHours()
{
  return QDateTime::currentDateTime().offsetFromUtc() / 3600.0;
}

QString SunText(double Lat, double Lon, const QDateTime& NowUTC)
{
  TSunRiseSetResult sun;
  // The zone's clock plus ZoneHours gives UTC.
  const int zone = -int(std::lround(GetUTCOffsetHours()));
  CalcSunRiseSet(int(std::lround(Lat)), int(std::lround(Lon)), zone, sun, NowUTC.date());
  if (sun.State == srsDownAllDay) {
    return QStringLiteral("Sun down all day");
  }
  if (sun.State == srsUpAllDay) {
    return QStringLiteral("Sun up all day");
  }
  const QString format = QLocale().timeFormat(QLocale::ShortFormat);
  return sun.Sunrise.toString(format) + "-" + sun.Sunset.toString(format);
}

// Short and long path and distance from the station to the DX position;
// empty while the station's own position is not known.
QString BeamText(double Lat, double Lon)
{
  if (!MyData.HomeCoordinateKnown()) {
    return QString();
  }
  const TGeoPosition home = MyData.HomeCoordinate;
  const long shortPath = std::lround(GetAzimuth(home.Lat, home.Lon, Lat, Lon));
  double longPath = shortPath + 180.0;
  while (longPath > 360) {
    longPath -= 360;
  }
  const long distance = std::lround(GetDistance(home.Lat, home.Lon, Lat, Lon));
  return QStringLiteral("%1°/%2°, %3 km.").arg(shortPath).arg(std::lround(longPath)).arg(distance);
}

}  // namespace

int DefaultEntryFieldIdent(int Line, int Side)
{
  if (Line < 0 || Line >= MaxLineEditCount || Side < 0 || Side > 1) {
    return 0;
  }
  return DefaultBinding[Line][Side];
}

QString EntryFieldName(int Line, int Side)
{
  return QStringLiteral("Dop%1Edit_%2").arg(Side + 1).arg(Line);
}

QString EntryLabelName(int Line, int Side)
{
  return QStringLiteral("Dop%1Label_%2").arg(Side + 1).arg(Line);
}

QString EntryLineName(int Line)
{
  return QStringLiteral("LineEditFrame_%1").arg(Line);
}

int ReadLineEditCount(const TQZIniFile* View)
{
  const int count =
      View ? View->ReadInteger(QSOEntrySection, QStringLiteral("LineEditCount"), MaxLineEditCount) : MaxLineEditCount;
  return std::clamp(count, 1, MaxLineEditCount);
}

TEntryFieldBinding ReadEntryFieldBinding(TQZIniFile* View, int Line, int Side)
{
  TEntryFieldBinding binding;
  binding.Tag = DefaultEntryFieldIdent(Line, Side);
  binding.TabOrder = 2 * Line + Side;
  if (!View) {
    return binding;
  }
  const QString name = EntryFieldName(Line, Side);
  const QString section = QSOEntrySection;
  if (Side == 1) {
    binding.Visible = View->ReadBool(section, Key(name, "_Visible"), true);
  }
  if (Line == 0 && Side == 0) {
    binding.TabOrder = 0;
    return binding;
  }
  binding.TabOrder = View->ReadInteger(section, Key(name, "_TabOrder"), binding.TabOrder);
  binding.TabStop = View->ReadBool(section, Key(name, "_TabStop"), binding.TabStop);
  binding.ClearFlag = View->ReadInteger(section, Key(name, "_ClearField"), binding.ClearFlag);
  if (Line == 0) {
    return binding;  // the next-call field is bound to no column
  }
  const int legacy = View->ReadInteger(section, Key(name, "_Tag"), AbsentLegacyTag);
  if (legacy != AbsentLegacyTag) {
    binding.Tag = LegacyEntryCodeToFieldIndex(legacy);
    View->DeleteString(section, Key(name, "_Tag"));
  } else {
    binding.Tag = View->ReadInteger(section, Key(name, "_FieldIdent"), binding.Tag);
  }
  if (binding.Tag < 0 || binding.Tag >= FieldTagCount) {
    binding.Tag = 0;  // an index the log does not have binds to nothing
  }
  return binding;
}

void WriteEntryFieldBinding(TQZIniFile& View, int Line, int Side, const TEntryFieldBinding& Binding)
{
  const QString name = EntryFieldName(Line, Side);
  const QString section = QSOEntrySection;
  View.WriteInteger(section, Key(name, "_FieldIdent"), Binding.Tag);
  if (Side == 1) {
    View.WriteBool(section, Key(name, "_Visible"), Binding.Visible);
  }
  if (Line == 0 && Side == 0) {
    return;
  }
  View.WriteInteger(section, Key(name, "_TabOrder"), Binding.TabOrder);
  View.WriteBool(section, Key(name, "_TabStop"), Binding.TabStop);
  View.WriteInteger(section, Key(name, "_ClearField"), Binding.ClearFlag);
}

QString ResetValueForField(int FieldIndex)
{
  switch (FieldIndex) {
    case efUser1:
      return MyData.GetUser1();
    case efUser2:
      return MyData.GetUser2();
    case efUser3:
      return MyData.GetUser3();
    case efOperator:
      return MyData.GetOperator();
    case efMyState:
      return MyData.GetState();
    case efMyCounty:
      return MyData.GetCounty();
    case efMyIOTA:
      return MyData.GetIOTA();
    case efMyLocator:
      return MyData.GetLocator();
    case efMyWFF:
      return MyData.GetWFF();
    case efMyRIG:
      return MyData.GetTrcvr();
    case efMyPower:
      return MyData.GetPower();
    case efMyAnt:
      return MyData.GetAntenna();
    default:
      return QString();
  }
}

QStringList DoubledFieldWarnings(const QList<QPair<int, TEntryFieldBinding>>& Fields)
{
  QStringList warnings;
  QList<int> seen;
  for (const auto& [line, binding] : Fields) {
    if (line < 1 || !binding.Visible) {
      continue;
    }
    if (seen.contains(binding.Tag)) {
      warnings << "QSO Entry:\r\nField " + GetFieldTagName(binding.Tag) + " is dupe!";
    } else {
      seen << binding.Tag;
    }
  }
  return warnings;
}

QStringList SetFieldChoices(const QList<QPair<int, TEntryFieldBinding>>& Fields, int Own)
{
  // The fields before index 8 (key, call, date, time, frequency, band and
  // mode) are set by the entry itself, never by a line.
  constexpr int FirstLineField = 8;
  const int own = Own >= 0 && Own < Fields.size() ? Fields[Own].second.Tag : 0;
  QStringList choices;
  for (int field = FirstLineField; field < FieldTagCount; ++field) {
    if (FieldTags[size_t(field)].DataType != ftString) {
      continue;
    }
    bool used = false;
    for (int n = 0; n < Fields.size() && !used; ++n) {
      used = n != Own && Fields[n].second.Visible && Fields[n].second.Tag == field;
    }
    if (!used || field == own) {
      choices << GetFieldTagName(field);
    }
  }
  choices.sort();
  return choices;
}

TEntryLinesLayout EntryLinesLayout(int ClientHeight, int Lines, bool AutoFontHeight, bool BigCallField,
                                   int CallLabelHeight, int PixelsPerInch)
{
  TEntryLinesLayout layout;
  Lines = std::max(Lines, 1);
  if (AutoFontHeight) {
    layout.LineHeight = BigCallField ? int(ClientHeight / (Lines + 1.5)) : ClientHeight / (Lines + 1);
    layout.CallLabelsHeight = layout.LineHeight;
    const int points = PixelsPerInch > 0 ? int((layout.LineHeight * 72.0 - 288.0) / PixelsPerInch) : 3;
    layout.FontSize = std::max(points, 3);
  } else {
    layout.CallLabelsHeight = CallLabelHeight + 2;
    const int rest = ClientHeight - layout.CallLabelsHeight;
    layout.LineHeight = BigCallField ? int(rest / (Lines + 0.5)) : rest / Lines;
  }
  layout.LineHeight = std::max(layout.LineHeight, 1);
  layout.CallLineHeight = BigCallField ? int(std::lround(layout.LineHeight * 1.5)) : layout.LineHeight;
  return layout;
}

TEntryLineGeometry EntryLineGeometry(bool CallLine, int Width, int Height, bool Second, int Label1Width,
                                     int Label2Width, int Label1Height, int Label2Height)
{
  constexpr int ButtonWidth = 20;
  TEntryLineGeometry g;
  const int fieldHeight = Height - 1;
  if (CallLine) {
    const int callWidth = Second ? Width / 2 - 1 - ButtonWidth - 1 : Width - ButtonWidth - 2;
    g.Field1 = QRect(1, 0, callWidth, fieldHeight);
    g.Button = QRect(1 + callWidth, 0, ButtonWidth, fieldHeight);
    if (Second) {
      const int left = g.Button.left() + ButtonWidth + 1;
      g.Field2 = QRect(left, 0, Width - 1 - left, fieldHeight);
    }
    return g;
  }
  g.Label1 = QPoint(1, (Height - Label1Height) / 2);
  const int left1 = g.Label1.x() + Label1Width;
  g.Field1 = QRect(left1, 0, Second ? Width / 2 - left1 - 1 : Width - 1 - left1, fieldHeight);
  if (Second) {
    g.Label2 = QPoint(Width / 2 + 1, (Height - Label2Height) / 2);
    const int left2 = g.Label2.x() + Label2Width;
    g.Field2 = QRect(left2, 0, Width - 1 - left2, fieldHeight);
  }
  return g;
}

bool EntryCountryData(const QString& Call, const QString& Locator, TCountryData& Data, bool& HasPrefix,
                      bool& HasLocator)
{
  GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), Data);
  HasPrefix = !Data.MainPref.isEmpty();
  double lat = 0;
  double lon = 0;
  HasLocator = IsValidLocator(Locator) && LocatorToLatLon(Locator, lat, lon, true);
  if (HasLocator) {
    Data.Lat = lat;
    Data.Lon = lon;
  }
  return HasPrefix || HasLocator;
}

bool EntryBeamHeading(const QString& Call, int& Heading)
{
  TCountryData data;
  bool hasPrefix = false;
  bool hasLocator = false;
  if (!MyData.HomeCoordinateKnown() || Call.isEmpty() ||
      !EntryCountryData(Call, QString(), data, hasPrefix, hasLocator) || !hasPrefix) {
    return false;
  }
  const TGeoPosition home = MyData.HomeCoordinate;
  Heading = int(std::lround(GetAzimuth(home.Lat, home.Lon, data.Lat, data.Lon)));
  return true;
}

TCallInfoTexts MakeCallInfoTexts(const QString& Call, const QString& Locator, bool P150C, bool RotorConnected,
                                 const QDateTime& NowUTC)
{
  TCallInfoTexts texts;
  texts.MapLat = MyData.HomeCoordinate.Lat;
  texts.MapLon = MyData.HomeCoordinate.Lon;
  TCountryData data;
  bool hasPrefix = false;
  bool hasLocator = false;
  if (Call.isEmpty() && Locator.isEmpty()) {
    return texts;
  }
  if (!EntryCountryData(Call, Locator, data, hasPrefix, hasLocator)) {
    return texts;
  }
  texts.MapLat = data.Lat;
  texts.MapLon = data.Lon;
  QString zone;
  if (hasPrefix) {
    const QString prefix = P150C ? data.P150C : data.MainPref;
    texts.CountryLabel = "[" + data.Continent + "] " + prefix + ": " + data.Country;
    zone = QStringLiteral("WAZ:%1/ITU:%2/UTC:%3/").arg(data.WAZ).arg(data.ITU).arg(data.UTC);
  }
  const QString beamText = BeamText(data.Lat, data.Lon);
  const QString position = LatLonText(data.Lat, data.Lon);
  const QString format = QLocale().timeFormat(QLocale::ShortFormat);
  const QString localTime =
      hasPrefix ? "/Time: " + NowUTC.addSecs(qint64(-data.UTC * 3600)).time().toString(format)
                : "Time: " + NowUTC.addSecs(qint64(std::trunc(data.Lon / 15)) * 3600).time().toString(format);
  const QString sun = SunText(data.Lat, data.Lon, NowUTC);
  texts.AzDistLatLon = beamText.isEmpty() ? position : "SP/LP: " + beamText + ", " + position;
  texts.WAZITUSunSet = zone + "Sun " + sun + localTime;
  if (!beamText.isEmpty()) {
    texts.Panel0 = (RotorConnected ? QStringLiteral("R:") : QString()) + beamText;
  }
  texts.Panel1 = position;
  texts.Panel2 = sun + localTime;
  return texts;
}

QString CapitalizeNameText(const QString& Text)
{
  QString result = Text;
  bool startOfWord = true;
  for (QChar& c : result) {
    if (startOfWord) {
      c = c.toUpper();
    }
    startOfWord = c == u' ' || c == u',' || c == u'.';
  }
  return result;
}

QString StepReport(const QString& Text, bool Up)
{
  if (Text.size() < 2 || !Text.at(1).isDigit()) {
    return Text;
  }
  const int plus = Text.indexOf(u'+');
  const QString report = plus < 0 ? Text : Text.left(plus);
  const int db = plus < 0 ? 0 : Text.mid(plus + 1).toInt();
  const int strength = Text.at(1).digitValue();
  const auto withStrength = [&report](int S) {
    QString r = report;
    r[1] = QChar(u'0' + S);
    return r;
  };
  if (Up) {
    if (strength < 9) {
      return withStrength(strength + 1);
    }
    return report + "+" + QString::number(std::min(db + 10, 50));
  }
  if (strength >= 2 && (strength <= 8 || db <= 0)) {
    return withStrength(strength - 1);
  }
  if (strength == 9) {
    const int lower = std::max(db - 10, 0);
    return lower >= 1 ? report + "+" + QString::number(lower) : report;
  }
  return Text;
}

QStringList PropagationModes()
{
  return {"AUR", "AUE", "BS", "ECH", "EME", "ES",  "FAI", "F2", "INTERNET",
          "ION", "IRL", "MS", "RPT", "RS",  "SAT", "TEP", "TR", "AS"};
}

TCallFieldCommand ParseCallFieldCommand(const QString& Text, quint64 CurrentRxHz)
{
  TCallFieldCommand command;
  if (Text.isEmpty()) {
    return command;
  }
  if (IsEntryModeWord(Text)) {
    command.Kind = cckMode;
    command.Mode = Text;
    return command;
  }
  static const QRegularExpression Number(QStringLiteral("^\\d+([.,]\\d*)?$"));
  if (!Number.match(Text).hasMatch()) {
    return command;
  }
  bool ok = false;
  const double kHz = QString(Text).replace(u',', u'.').toDouble(&ok);
  if (!ok) {
    return command;
  }
  const auto value = quint64(std::llround(kHz * 1000));
  command.Kind = cckFreq;
  command.FreqHz = value <= 1000000 ? CurrentRxHz / 1000000 * 1000000 + value : value;
  return command;
}

bool DropEntryCharacter(QChar Character, TCWOperatingMode Mode, bool SpaceNextField)
{
  if (Character == u'\r' || Character == u'\n') {
    return Mode != cwmNormal;
  }
  if (Character == u' ') {
    return Mode != cwmNormal || SpaceNextField;
  }
  return Character == u'`';
}

bool IsEntryModeWord(const QString& Text)
{
  return IsKnownMode(Text, false, true) || ModesForModeFrom(mfRadio, {}).contains(Text);
}

bool IsLoggableCall(const QString& Call)
{
  const QString call = Call.toUpper();
  if (IsValidCall(call, QString())) {
    return true;
  }
  TCountryData exact;
  FindExactCall(call, TodayDayNumber(), exact);
  return !exact.MainPref.isEmpty();
}

bool CheckEntryFields(const QString& Call, const QString& State, const QString& County, const QString& IOTA,
                      bool CheckStateCounty)
{
  if (!Call.isEmpty() && !IsLoggableCall(Call)) {
    MSG("The QSO was not saved: \"" + Call +
            "\" is not a call sign (no country and no call's shape fits it).\r\nCorrect the call and save again.",
        "Error!", mbOK | mbIconError);
    return false;
  }
  if (CheckStateCounty) {
    TCountryData data;
    GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), data);
    if (!IsValidStateCode(data.MainPref, State) &&
        MSG("Warning!\r\nField \"State\" is not finding for this country!\r\nSave anyway?", "Warning!",
            mbYesNo | mbIconQuestion) != idYes) {
      return false;
    }
    if (!IsValidCountyCode(data.MainPref, State, County) &&
        MSG("Field \"County\" is not finding for this state!\r\nSave anyway?", "Warning!", mbYesNo | mbIconError) !=
            idYes) {
      return false;
    }
  }
  if (!IsValidIOTAReference(IOTA) &&
      MSG("Field \"IOTA\" not valid!\r\nSave anyway?", "Error!", mbYesNo | mbIconError) != idYes) {
    return false;
  }
  return true;
}

void CopyEntryFieldTexts(const TEntryFieldTexts& Fields, TLogRecord& Values)
{
  for (const auto& [field, text] : Fields) {
    if (field <= 0 || field >= FieldTagCount) {
      continue;
    }
    const qint32 size = FieldTags[size_t(field)].Size;
    Values[size_t(field)] = size > 0 ? text.left(size) : text;
  }
}

namespace {

void ApplyRadio(TLogRecord& Values, const TEntryRadioState& Radio)
{
  const double freq = double(Radio.TxFreqHz) / 1000000.0;
  Values[size_t(FieldIndexOf("Freq"))] = freq;
  Values[size_t(FieldIndexOf("BandADIF"))] = GetBandADIFFromFreq(freq);
  Values[size_t(FieldIndexOf("Mode"))] = Radio.Mode;
}

void ApplyDialog(TLogRecord& Values, const TEntryDateTimeBandMode& Dialog)
{
  Values[size_t(FieldIndexOf("DateQSO"))] = std::trunc(Dialog.BeginDate);
  Values[size_t(FieldIndexOf("TimeQSO"))] = Dialog.BeginTime - std::trunc(Dialog.BeginTime);
  Values[size_t(FieldIndexOf("DateQSO_Off"))] = std::trunc(Dialog.EndDate);
  Values[size_t(FieldIndexOf("TimeQSO_Off"))] = Dialog.EndTime - std::trunc(Dialog.EndTime);
  Values[size_t(FieldIndexOf("BandADIF"))] = Dialog.Band;
  Values[size_t(FieldIndexOf("Freq"))] = Dialog.FreqMHz;
  Values[size_t(FieldIndexOf("Mode"))] = Dialog.Mode;
  Values[size_t(FieldIndexOf("SubMode"))] = Dialog.SubMode;
}

}  // namespace

TQSOEntrySaver::TQSOEntrySaver(TLogDataModule& Module, TQSOSave& Save) : FModule(Module), FSave(Save) {}

qint64 TQSOEntrySaver::InsertQSO(const TEntryFieldTexts& Fields, const TEntryRadioState& Radio,
                                 const TEntryDateTimeBandMode* Dialog)
{
  TLogRecord values;
  TNewQSOSource source;
  source.TxFreqHz = double(Radio.TxFreqHz);
  source.RxFreqHz = double(Radio.RxFreqHz);
  source.Mode = Radio.Mode;
  source.SubMode = Radio.SubMode;
  source.DefaultReport = GetDefaultReport(Radio.Mode);
  TQSOSave::LogDataSetNewRecord(values, source);
  CopyEntryFieldTexts(Fields, values);
  if (Dialog) {
    ApplyDialog(values, *Dialog);
  }
  return FSave.PostQSO(values, true);
}

qint64 TQSOEntrySaver::UpdateQSO(qint64 Key, const TEntryFieldTexts& Fields, const TEntryRadioState& Radio,
                                 const TEntryDateTimeBandMode* Dialog)
{
  TLogRecord values;
  if (!ReadLogRow(FModule, Key, values)) {
    return -1;
  }
  CopyEntryFieldTexts(Fields, values);
  if (Dialog) {
    ApplyDialog(values, *Dialog);
  } else {
    ApplyRadio(values, Radio);
  }
  FSave.PostQSO(values, false);
  return Key;
}

QString TQSOEntrySaver::LastFieldValue(const QString& Call, int FieldIndex)
{
  if (FModule.LogName().isEmpty() || FieldIndex <= 0 || FieldIndex >= FieldTagCount || Call.isEmpty()) {
    return QString();
  }
  TSqlStatement query =
      FModule.LogConnection.Prepare("SELECT " + QuoteSqlName(GetFieldTagName(FieldIndex)) + " FROM " +
                                    QuoteSqlName(FModule.LogName()) + " WHERE Call = :Call ORDER BY KeyField DESC");
  query.Bind(QStringLiteral(":Call"), Call);
  while (query.Step()) {
    const QString value = query.ColumnText(0);
    if (!value.isEmpty()) {
      return value;
    }
  }
  return QString();
}

void TQSOEntrySaver::MarkForPrint(qint64 Key)
{
  TLogRecord values;
  const int printQueue = FieldIndexOf("PrintQueue");
  values[size_t(printQueue)] = QStringLiteral("Q");
  UpdateLogRow(FModule, Key, values, {printQueue});
}
