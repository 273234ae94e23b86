/*
 * Carries a QSO from the entered values to the log table and on to everyone who must hear of it.
 * PostQSO is the main path: it completes the record, writes it, then sends out the statistics
 * signals and, for a new QSO, the upload requests and network datagrams. DataSetState links these
 * steps, because the step after the write learns from it whether the row was new. Deletions end in
 * the same after-write step, posing as an edit. The field handlers serve the open dataset, giving
 * display texts and dependent values, and the cursor code keeps the country data of the current
 * record.
 */
#include "logstore/QSOSave.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/SocketThreads.h"
#include "Utils/StringUtils.h"
#include "Utils/ThreadHelper.h"
#include "Utils/UTCTime.h"
#include "logstore/ADIFWriter.h"
#include "logstore/DataBaseModule.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogMaintenance.h"
#include "platform/DateTime.h"
#include "refdata/Locator.h"
#include "refdata/SolarIndex.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDate>
#include <QDebug>
#include <QLocale>
#include <QMetaMethod>
#include <QSysInfo>
#include <QUuid>

#include <cfenv>
#include <cmath>

namespace {

const QString BroadcastSection = QStringLiteral("BroadcastData");

// Log field access by name; the field model is fixed while the program runs.
int Idx(const char* Name)
{
  // At uses the result as an index with no range check of its own, so Name has to be a field of
  // the model.
  return GetFieldTagIndex(QLatin1String(Name));
}
QVariant& At(TLogRecord& Values, const char* Name)
{
  return Values[size_t(Idx(Name))];
}
const QVariant& At(const TLogRecord& Values, const char* Name)
{
  return Values[size_t(Idx(Name))];
}
QString Text(const TLogRecord& Values, const char* Name)
{
  return At(Values, Name).toString();
}
double Number(const TLogRecord& Values, const char* Name)
{
  return At(Values, Name).toDouble();
}

// A field of a log dataset by name; the log fields always exist while a log
// is open, the dataset of a closed log has none.
QVariant FieldValue(const TLogDataSet& DataSet, const char* Name)
{
  const TLogField* field = DataSet.FindField(QLatin1String(Name));
  // A missing field reads as an invalid QVariant, which toBool turns into false and toString into
  // an empty text, so callers need no test of their own.
  return field != nullptr ? field->Value() : QVariant();
}
void SetFieldValue(TLogDataSet& DataSet, const char* Name, const QVariant& Value)
{
  if (TLogField* field = DataSet.FindField(QLatin1String(Name))) {
    field->SetValue(Value);
  }
}

double TodayUTC()
{
  return DateToSerial(NowUTC().date());
}

QString ReadAddress(TQZIniFile& Settings, const QString& Key)
{
  // Trimming comes before the test, so a setting that holds nothing but blanks also falls back to
  // the local host.
  const QString address = Settings.ReadString(BroadcastSection, Key, QString()).trimmed();
  return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

quint16 ReadPort(TQZIniFile& Settings, const QString& Key, quint16 Default)
{
  // The port is read as 32 bits and checked before it is narrowed. A setting of 70000 gives
  // Default; narrowed first, it would pass as port 4464.
  const qint32 port = Settings.ReadInteger(BroadcastSection, Key, Default);
  return port > 0 && port <= 65535 ? quint16(port) : Default;
}

// A time of day cut to whole minutes; a value with a date part loses it.
QVariant NormaliseTime(const QVariant& Value)
{
  // A missing time stays missing. Converted to a number it would become 0 and claim midnight.
  if (Value.isNull() || !Value.isValid()) {
    return Value;
  }
  double time = Value.toDouble();
  // The whole part is the day: 45000.5 becomes 0.5, which is noon. A value below 1 is already a
  // plain time of day.
  if (time >= 1) {
    time -= std::floor(time);
  }
  return TruncToMinute(time);
}

// The country data the save uses: by the stored main prefix for a QSO whose
// country was set by hand (CountryByHandField), else of the call at the QSO's day.
void GetRecordCountryData(const TLogRecord& Values, TCountryData& Data)
{
  if (At(Values, CountryByHandField).toBool()) {
    GetCountryDataByMainPrefix(Text(Values, "Country"), Data);
  } else {
    // The cast cuts the day number to a whole day. A missing date reads as 0.
    GetCountryDataForCall(Text(Values, "Call"), qint32(Number(Values, "DateQSO")), Data);
  }
}

// The distance from the station to the QSO's locator, else to its country.
// Without a known own position nothing is computed: the QSO keeps the
// distance it holds (-1, unknown, for a new one).
void SetDistance(TLogRecord& Values, const TCountryData& Data)
{
  if (!MyData.HomeCoordinateKnown()) {
    return;
  }
  // Data supplies the position for a QSO without a usable locator, so it must be filled by
  // GetRecordCountryData before this call.
  At(Values, "Distance") = GetDistanceFromLocator(Text(Values, "WWLoc"), Data.Lat, Data.Lon, MyData.HomeCoordinate.Lat,
                                                  MyData.HomeCoordinate.Lon);
}

// Gives a connection a busy timeout for as long as it lives, then the one
// it had.
class TBusyTimeoutScope {
public:
  // The old timeout is read in the initialiser list, before the body sets the new one. The scope
  // holds a reference, so the connection has to outlive it.
  TBusyTimeoutScope(TSqlConnection& Connection, int Milliseconds)
      : FConnection(Connection), FPrevious(Connection.BusyTimeout())
  {
    FConnection.SetBusyTimeout(Milliseconds);
  }
  ~TBusyTimeoutScope() { FConnection.SetBusyTimeout(FPrevious); }
  TBusyTimeoutScope(const TBusyTimeoutScope&) = delete;
  TBusyTimeoutScope& operator=(const TBusyTimeoutScope&) = delete;

private:
  TSqlConnection& FConnection;
  int FPrevious;
};

void NormaliseBandAndFreq(TLogRecord& Values)
{
  QVariant& freq = At(Values, "Freq");
  QVariant& bandType = At(Values, "BandType");
  QVariant& bandADIF = At(Values, "BandADIF");
  // The band name leads. BandType follows from it, and the frequency is replaced when it is below
  // 0.001 MHz, that is, practically empty. A real frequency that belongs to another band causes a
  // warning but is left as entered.
  if (!bandADIF.toString().isEmpty()) {
    bandType = GetBandFromBandADIF(bandADIF.toString());
    if (freq.toDouble() < 0.001) {
      freq = bandType.toDouble();
    } else if (GetBandFromFreq(freq.toDouble()) != bandType.toDouble()) {
      // The operator may log a frequency outside the band on purpose; the
      // QSO is saved all the same.
      MSG(QStringLiteral("Freq not equal BandADIF!"), QStringLiteral("Warning!"));
    }
  } else if (freq.toDouble() != 0) {
    // With no band name, the frequency decides both the band number and the band name.
    bandType = GetBandFromFreq(freq.toDouble());
    bandADIF = GetBandADIFFromFreq(freq.toDouble());
  } else {
    // Neither band nor frequency is known. All three fields get defined empty values, so a
    // BandType left over from earlier cannot stay behind.
    bandADIF = QString();
    freq = 0.0;
    bandType = 0.0;
  }
  const double freqRx = Number(Values, "Freq_Rx");
  QVariant& bandRx = At(Values, "BandADIF_Rx");
  // The receive side works the other way round: a zero frequency clears the band name, and a name
  // that is already there is kept without comparing it with the frequency.
  if (freqRx == 0) {
    bandRx = QString();
  } else if (bandRx.toString().isEmpty()) {
    bandRx = GetBandADIFFromFreq(freqRx);
  }
}

QString DateText(double Date)
{
  // Day 0 of the day numbers is 1899-12-30, so 45000 gives 2023-03-15. The fraction, if there is
  // one, is cut off first.
  return QDate(1899, 12, 30).addDays(qint64(std::floor(Date))).toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeText(double Time)
{
  // Rounding to whole seconds can reach 86400, and the remainder turns that into 0. For example,
  // 0.999999 gives 86399.91, rounds to 86400 and prints 00:00:00, not 24:00:00; 0.75 gives 64800
  // and prints 18:00:00.
  const qint64 seconds = qint64(std::llround((Time - std::floor(Time)) * 86400)) % 86400;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One "     <tag>value</tag>" line with the value escaped.
QString Element(const char* Tag, const QString& Value)
{
  // The tag is written as it stands and the value alone is escaped, so Tag must already be a valid
  // element name.
  const QString tag = QLatin1String(Tag);
  return QStringLiteral("     <") + tag + QLatin1Char('>') + Value.toHtmlEscaped() + QStringLiteral("</") + tag +
         QLatin1Char('>');
}

}  // namespace

TQSOSaveSettings ReadQSOSaveSettings(TQZIniFile& MainSettings, TQZIniFile& ServiceSettings)
{
  TQSOSaveSettings s;
  // Two files feed the settings: colours and datagram targets come from the main one, the
  // automatic uploads from the service one. The switches default to false, so an absent entry
  // sends nothing.
  s.P150C = MainSettings.ReadBool(QStringLiteral("ColorOfCountryStatus"), QStringLiteral("P150C"), false);
  s.ContactSendN1MM = MainSettings.ReadBool(BroadcastSection, QStringLiteral("Contact_Send_N1MM"), false);
  s.ContactAddressN1MM = ReadAddress(MainSettings, QStringLiteral("ContactAddress_Send_N1MM"));
  s.ContactPortN1MM = ReadPort(MainSettings, QStringLiteral("ContactPort_Send_N1MM"), 12060);
  s.ContactSendADIF = MainSettings.ReadBool(BroadcastSection, QStringLiteral("Contact_Send_ADIF"), false);
  s.ContactAddressADIF = ReadAddress(MainSettings, QStringLiteral("ContactAddress_Send_ADIF"));
  s.ContactPortADIF = ReadPort(MainSettings, QStringLiteral("ContactPort_Send_ADIF"), 2237);
  const QString autoSend = QStringLiteral("AutoSend");
  s.AutoSendEQSL = ServiceSettings.ReadBool(QStringLiteral("eQSL"), autoSend, false);
  s.AutoSendHRDlog = ServiceSettings.ReadBool(QStringLiteral("HRDlog"), autoSend, false);
  s.AutoSendClublog = ServiceSettings.ReadBool(QStringLiteral("ClubLog"), autoSend, false);
  s.AutoSendQRZCOM = ServiceSettings.ReadBool(QStringLiteral("QRZCOM"), autoSend, false);
  return s;
}

bool ReadLogRow(TLogDataModule& Module, qint64 KeyField, TLogRecord& Values)
{
  return ReadLogRow(Module.LogConnection, Module.LogName(), KeyField, Values);
}

bool ReadLogRow(TSqlConnection& Connection, const QString& LogName, qint64 KeyField, TLogRecord& Values)
{
  // Column i of the select lands in Values[i], so the columns of the template must stand in the
  // order of FieldTags. A key that is not in the table returns false and leaves Values as it was.
  TSqlStatement select =
      Connection.Prepare(QString(FieldTagsSelectTemplate).replace(QStringLiteral("%LOGNAME%"), QuoteSqlName(LogName)) +
                         QStringLiteral(" WHERE KeyField = ?1"));
  select.Bind(1, KeyField);
  if (!select.Step()) {
    return false;
  }
  for (int i = 0; i < FieldTagCount; ++i) {
    Values[size_t(i)] = select.ColumnValue(i);
  }
  return true;
}

void UpdateLogRow(TLogDataModule& Module, qint64 KeyField, const TLogRecord& Values, const QList<int>& Fields)
{
  UpdateLogRow(Module.LogConnection, Module.LogName(), KeyField, Values, Fields);
}

void UpdateLogRow(TSqlConnection& Connection, const QString& LogName, qint64 KeyField, const TLogRecord& Values,
                  const QList<int>& Fields)
{
  // Without fields the statement would read SET directly followed by WHERE, which is not valid
  // SQL.
  if (Fields.isEmpty()) {
    return;
  }
  QStringList assignments;
  for (int i = 0; i < Fields.size(); ++i) {
    // Parameters are numbered from 1 in the order of Fields, and the key takes the next number.
    // Three fields use ?1 to ?3 and the key ?4, so the bind loop below must walk the same list in
    // the same order.
    assignments << QuoteSqlName(FieldTags[size_t(Fields[i])].FieldName) + QStringLiteral(" = ?%1").arg(i + 1);
  }
  TSqlStatement update = Connection.Prepare(QStringLiteral("UPDATE ") + QuoteSqlName(LogName) +
                                            QStringLiteral(" SET ") + assignments.join(QStringLiteral(", ")) +
                                            QStringLiteral(" WHERE KeyField = ?%1").arg(Fields.size() + 1));
  for (int i = 0; i < Fields.size(); ++i) {
    const TFieldTag& tag = FieldTags[size_t(Fields[i])];
    const QVariant& value = Values[size_t(Fields[i])];
    // The cut applies to text fields with a declared size; a size of 0 means no limit here. Values
    // itself keeps the full text, so after the write the record in memory can be longer than the
    // stored one.
    if (tag.DataType == ftString && tag.Size > 0 && value.toString().size() > tag.Size) {
      // The insert's cut: a character is never split in two.
      update.Bind(i + 1, CutTextToFieldSize(tag.Size, value.toString()));
    } else {
      update.Bind(i + 1, value);
    }
  }
  update.Bind(int(Fields.size()) + 1, KeyField);
  update.Execute();
}

QByteArray GetQSOAsADIFByKeyField(TLogDataModule& Module, qint64 KeyField, quint64 ExportType)
{
  TLogRecord values;
  QByteArray text;
  // When the row does not exist the result is an empty array, which callers receive without an
  // error.
  if (ReadLogRow(Module, KeyField, values)) {
    GetADIFRecord(values, text, TADIFExportType(ExportType));
  }
  return text;
}

// The unit of the result is 10 Hz: 14.025 MHz gives 1402500. The product is rounded, not cut,
// because a decimal frequency has no exact binary form and the product can fall just below the
// whole number.
qint64 FreqTo10Hz(double FreqMHz)
{
  // nearbyint rounds halves to even in the default rounding mode.
  return qint64(std::nearbyint(FreqMHz * 100000));
}

QByteArray GetContactInfoXML(const TLogRecord& Values, const QString& MyCall, int RadioNumber,
                             const QString& StationName, const QString& ID)
{
  const QString crlf = QStringLiteral("\r\n");
  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + crlf;
  text += QStringLiteral("<contactinfo>") + crlf;
  text += QStringLiteral("<contestname>") + Text(Values, "ContestName").toHtmlEscaped() +
          QStringLiteral("</contestname>") + crlf;
  text += QStringLiteral("<contestnr>") + Text(Values, "ContestNrSend").toHtmlEscaped() +
          QStringLiteral("</contestnr>") + crlf;
  text += Element("timestamp",
                  DateText(Number(Values, "DateQSO")) + QLatin1Char(' ') + TimeText(Number(Values, "TimeQSO"))) +
          crlf;
  text += Element("mycall", MyCall) + crlf;
  // The general format with 15 digits drops trailing zeros, so band 14 is written as 14 and band
  // 3.5 as 3.5, with a point whatever the desktop's language.
  text += Element("band", QString::number(Number(Values, "BandType"), 'g', 15)) + crlf;
  text += Element("rxfreq", QString::number(FreqTo10Hz(Number(Values, "Freq_Rx")))) + crlf;
  text += Element("txfreq", QString::number(FreqTo10Hz(Number(Values, "Freq")))) + crlf;
  // Each pair holds the element name first and the log field second. The elements come out in the
  // order of the table, so moving a pair changes the layout of the message.
  const std::pair<const char*, const char*> fields[] = {{"operator", "Operator"},
                                                        {"mode", "Mode"},
                                                        {"call", "Call"},
                                                        {"countryprefix", "Country"},
                                                        {"wpxprefix", "Prefix"}};
  for (const auto& [tag, field] : fields) {
    text += Element(tag, Text(Values, field)) + crlf;
  }
  text += Element("stationprefix", MyCall) + crlf;
  const std::pair<const char*, const char*> moreFields[] = {{"continent", "Continent"},
                                                            {"snt", "RSTS"},
                                                            {"sntnr", "ContestNrSend"},
                                                            {"rcv", "RSTR"},
                                                            {"rcvnr", "ContestNrReceive"},
                                                            {"gridsquare", "WWLoc"},
                                                            {"comment", "Info"},
                                                            {"qth", "QTH"},
                                                            {"name", "Name"},
                                                            {"power", "PWR"},
                                                            {"zone", "WAZ"},
                                                            {"points", "ContestPoints"}};
  for (const auto& [tag, field] : moreFields) {
    text += Element(tag, Text(Values, field)) + crlf;
  }
  text += Element("radionr", QString::number(RadioNumber)) + crlf;
  text += QStringLiteral("     <NetBiosName></NetBiosName>") + crlf;
  text += QStringLiteral("     <IsRunQSO>0</IsRunQSO>");
  text += Element("StationName", StationName) + crlf;
  text += Element("ID", ID) + crlf;
  text += QStringLiteral("     <IsClaimedQso>0</IsClaimedQso>") + crlf;
  text += QStringLiteral("</contactinfo>");
  return text.toUtf8();
}

TQSOSave::TQSOSave(TLogDataModule& Module, const TQSOSaveSettings& Settings) : FModule(Module), FSettings(Settings) {}

TQSOSave::~TQSOSave()
{
  // The fields lose their handlers, but no record is reloaded: the log may
  // be closed already, and a destructor must not fail.
  if (FHandlersAttached) {
    // The handlers hold a pointer to this object. They are dropped from the module, and from the
    // fields of an open log, before that pointer becomes invalid.
    FModule.DataSetHandlers = TLogDataSetHandlers();
    if (!FModule.LogName().isEmpty()) {
      CreateLogDataSetFields(FModule.LogDataSet, FModule.DataSetHandlers, true);
    }
  }
}

TLogDataSetHandlers TQSOSave::DataSetHandlers()
{
  TLogDataSetHandlers h;
  // Every handler captures this object, so the dataset must not call one after the object is gone.
  // DetachDataSetHandlers and the destructor take care of that.
  h.LogDataSetCallChange = [this](TLogField& F) { LogDataSetCallChange(F); };
  h.LogDataSetOnQSLFieldChange = [this](TLogField& F) { LogDataSetOnQSLFieldChange(F); };
  h.LogDataSetDateGetText = [this](TLogField& F, QString& T, bool D) { LogDataSetDateGetText(F, T, D); };
  h.LogDataSetTimeGetText = [this](TLogField& F, QString& T, bool D) { LogDataSetTimeGetText(F, T, D); };
  h.LogDataSetFreqGetText = [this](TLogField& F, QString& T, bool D) { LogDataSetFreqGetText(F, T, D); };
  h.LogDataSetFreqSetText = [this](TLogField& F, const QString& T) { LogDataSetFreqSetText(F, T); };
  h.LogDataSetDistanceGetText = [this](TLogField& F, QString& T, bool D) { LogDataSetDistanceGetText(F, T, D); };
  h.LogDataSetCountryGetText = [this](TLogField& F, QString& T, bool D) { LogDataSetCountryGetText(F, T, D); };
  h.LogDataSetCalcFields = [this](TLogDataSet& D) { LogDataSetCalcFields(D); };
  return h;
}

// The fields of an open log keep the handlers they were created with, so
// they are created again and the current record reloaded.
void TQSOSave::BindFields(const TLogDataSetHandlers& Handlers)
{
  // The handlers are stored before the test for an open log, so the module holds them even when
  // there are no fields to create yet.
  FModule.DataSetHandlers = Handlers;
  if (FModule.LogName().isEmpty()) {
    return;
  }
  CreateLogDataSetFields(FModule.LogDataSet, Handlers, true);
  // Moving to the row that is already current reloads it into the new fields. A negative RecNo
  // means that there is no current row to reload.
  if (FModule.RecNo() >= 0) {
    FModule.MoveTo(FModule.RecNo());
  }
}

void TQSOSave::AttachDataSetHandlers()
{
  BindFields(DataSetHandlers());
  FHandlersAttached = true;
}

void TQSOSave::DetachDataSetHandlers()
{
  BindFields(TLogDataSetHandlers());
  FHandlersAttached = false;
}

namespace {

// The current indices; one not yet known stays empty, so that no QSO claims
// a measured 0.
void SetSolarIndexFields(TLogRecord& Values, const TSolarIndex& Index)
{
  if (Index.FA >= 0) {
    At(Values, "Aindex") = Index.FA;
  }
  if (Index.FK >= 0) {
    // The field takes a whole number. In the default rounding mode halves go to the even
    // neighbour, so 2.5 is stored as 2 and 3.5 as 4.
    At(Values, "Kindex") = int(std::nearbyint(Index.FK));
  }
  if (Index.FSFI >= 0) {
    At(Values, "SFIindex") = Index.FSFI;
  }
}

}  // namespace

void TQSOSave::LogDataSetNewRecord(TLogRecord& Values, const TNewQSOSource& Source)
{
  // The loop starts at 1 because entry 0 is the key, which WriteQSO fills after the insert. Texts
  // start empty and booleans false, while numbers and dates start as null, so that an unset value
  // differs from a real 0.
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldType type = FieldTags[size_t(i)].DataType;
    Values[size_t(i)] = type == ftString ? QVariant(QString()) : type == ftBoolean ? QVariant(false) : QVariant();
  }
  const QDateTime now = NowUTC();
  const double today = DateToSerial(now.date());
  // The time is a fraction of a day without its seconds: 18:30 is 1110 minutes, and 1110 / 1440
  // gives about 0.7708. Date and time come from a single reading of the clock, so they cannot fall
  // on different sides of midnight.
  const double minute = (now.time().hour() * 60 + now.time().minute()) / 1440.0;
  At(Values, "DateQSO") = today;
  At(Values, "DateQSO_Off") = today;
  At(Values, "TimeQSO") = minute;
  At(Values, "TimeQSO_Off") = minute;
  // The source gives hertz and the log keeps megahertz. The band look-ups below expect the
  // converted value.
  const double freq = Source.TxFreqHz / 1000000;
  const double freqRx = Source.RxFreqHz / 1000000;
  At(Values, "Freq") = freq;
  At(Values, "BandADIF") = GetBandADIFFromFreq(freq);
  At(Values, "BandType") = GetBandFromFreq(freq);
  At(Values, "Freq_Rx") = freqRx;
  At(Values, "BandADIF_Rx") = GetBandADIFFromFreq(freqRx);
  At(Values, "Mode") = Source.Mode;
  At(Values, "SubMode") = Source.SubMode;
  At(Values, "RSTR") = Source.DefaultReport;
  At(Values, "RSTS") = Source.DefaultReport;
  At(Values, "User1") = MyData.GetUser1();
  At(Values, "User2") = MyData.GetUser2();
  At(Values, "User3") = MyData.GetUser3();
  At(Values, "Operator") = MyData.GetOperator();
  At(Values, "MyState") = MyData.GetState();
  At(Values, "MyCounty") = MyData.GetCounty();
  At(Values, "MyIOTA") = MyData.GetIOTA();
  At(Values, "MyLocator") = MyData.GetLocator();
  At(Values, "MyWFF") = MyData.GetWFF();
  At(Values, "MyRIG") = MyData.GetTrcvr();
  At(Values, "MyPower") = MyData.GetPower();
  At(Values, "MyAnt") = MyData.GetAntenna();
  At(Values, "StationCallsign") = MyData.GetCallsign();
  SetSolarIndexFields(Values, SolarIndex());
  // This stands for an unknown distance. SetDistance replaces it at the save when the station's
  // own position is known, and LogDataSetDistanceGetText shows it as an empty text.
  At(Values, "Distance") = -1.0;
  At(Values, "FlagNumer") = 1;
  At(Values, "Color") = 0xFFFFFF;
}

void TQSOSave::LogDataSetBeforePost(TLogRecord& Values, bool Inserting)
{
  At(Values, "TimeQSO") = NormaliseTime(At(Values, "TimeQSO"));
  At(Values, "TimeQSO_Off") = NormaliseTime(At(Values, "TimeQSO_Off"));
  TCountryData data;
  // An edited QSO keeps its stored country, zones and prefix; the country data serves to compute
  // the distance again. The full completion below is for new records.
  if (!Inserting) {
    GetRecordCountryData(Values, data);
    SetDistance(Values, data);
  } else {
    // The placeholder must be in place before the country look-up further down, which works on the
    // call.
    if (Text(Values, "Call").isEmpty()) {
      At(Values, "Call") = QStringLiteral("?????");
    }
    At(Values, "Via") = Text(Values, "Via").trimmed();
    if (Text(Values, "Mode").isEmpty()) {
      At(Values, "Mode") = QStringLiteral("???");
    }
    QString mode = Text(Values, "Mode");
    QString subMode = Text(Values, "SubMode");
    // Both fields are written back when the function reports a change, since one mode name can
    // turn into a pair of mode and submode.
    if (NormalizeModeAndSubMode(mode, subMode)) {
      At(Values, "Mode") = mode;
      At(Values, "SubMode") = subMode;
    }
    NormaliseBandAndFreq(Values);
    GetRecordCountryData(Values, data);
    At(Values, "Country") = data.MainPref;
    At(Values, "P150C") = data.P150C;
    At(Values, "Continent") = data.Continent;
    At(Values, "WAZ") = data.WAZ;
    At(Values, "ITU") = data.ITU;
    At(Values, "Prefix") = data.Prefix;
    SetDistance(Values, data);
    // The flag of a new QSO follows the call itself. A second look-up is needed because data may
    // come from a country set by hand, which can differ from the country of the call.
    TCountryData callData;
    GetCountryDataForCall(Text(Values, "Call"), qint32(Number(Values, "DateQSO")), callData);
    At(Values, "FlagNumer") = callData.FlagNumer;
    GetInfoFromReceiveContestNr(Values);
  }
  // LogDataSetAfterPost reads this state to tell a new QSO from a changed one, so it must be set
  // before the write and stay untouched until then.
  DataSetState = Inserting ? dssInsert : dssEdit;
  emit PluginNotify(pnBeforePost);
}

qint64 TQSOSave::PostQSO(TLogRecord& Values, bool Inserting)
{
  // During a bulk change the post handlers are off: the row is only written.
  const bool handlers = FModule.LogFunctionEnabled();
  // The switch is read once for both tests, so the steps before and after the write run as a pair
  // even if it changes in between.
  if (handlers) {
    LogDataSetBeforePost(Values, Inserting);
  }
  WriteQSO(Values, Inserting);
  if (handlers) {
    LogDataSetAfterPost(Values);
  }
  return Values[0].toLongLong();
}

void TQSOSave::WriteQSO(TLogRecord& Values, bool Inserting)
{
  // The check comes before any change to the connection or the insert values, so a refusal by
  // exception leaves both as they were.
  FModule.CheckWritable();
  // The longer or shorter wait applies to this write alone. The destructor restores the earlier
  // timeout on the early return of the insert as well as on an exception.
  const TBusyTimeoutScope wait(FModule.LogConnection, FWriteBusyTimeoutMs);
  if (Inserting) {
    for (int i = 1; i < FieldTagCount; ++i) {
      FModule.InsertValues[size_t(i)] = Values[size_t(i)];
    }
    // The new key goes back into the caller's record. AfterInsert reads the row by it, and PostQSO
    // returns it.
    Values[0] = FModule.ExecuteInsertLogCommand();
    return;
  }
  QList<int> fields;
  for (int i = 1; i < FieldTagCount; ++i) {
    // An update writes every field except the key, so Values must be a complete record. A field
    // the caller left null would overwrite the stored value with null.
    fields << i;
  }
  UpdateLogRow(FModule, Values[0].toLongLong(), Values, fields);
}

void TQSOSave::CountInStatistics(const TLogRecord& Values)
{
  const QString band = Text(Values, "BandADIF");
  const double date = Number(Values, "DateQSO");
  const QString mode = Text(Values, "Mode");
  const bool confirmed = GetReseiveQSLStatus(LoadQSLStatusSettings(FModule.MainSettings()), Values);
  emit CountryCounted(Text(Values, FSettings.P150C ? "P150C" : "Country"), band, date, confirmed, mode);
  emit DupeCounted(Text(Values, "Call"), band, date, false, mode);
  emit SpotColoursChanged(FModule.Questions().ContestWindowOpen() ? QString() : Text(Values, "Country"));
}

void TQSOSave::LogDataSetAfterPost(const TLogRecord& Values)
{
  CountInStatistics(Values);
  // An edit announces itself by message 2 without data, while AfterInsert sends message 3 with the
  // record. Uploads and contact datagrams are thus limited to new QSOs.
  if (DataSetState != dssInsert) {
    emit LogNetworkMessage(2, QByteArray());
  } else {
    AfterInsert(Values);
  }
  // The state returns to browsing after the branch above has read it and before the remaining
  // signals go out.
  DataSetState = dssBrowse;
  emit TotalQSOChanged();
  emit PluginNotify(pnAfterPost);
  // The save is the log's last activity: the activity timer starts.
  FModule.LogBase.NoteSavedQSO();
}

void TQSOSave::AfterInsert(const TLogRecord& Values)
{
  const qint64 key = Values[0].toLongLong();
  // The text is made from the stored row, not from Values, so it shows what the table really
  // holds, including texts cut to their field size. Each call reads the row again.
  const auto adifText = [&] { return GetQSOAsADIFByKeyField(FModule, key, adifExportInternal); };
  // The record is read back only for someone who takes it.
  if (isSignalConnected(QMetaMethod::fromSignal(&TQSOSave::LogNetworkMessage))) {
    emit LogNetworkMessage(3, adifText());
  }
  const std::pair<bool, TQSOUploadService> uploads[] = {{FSettings.AutoSendEQSL, qusEQSL},
                                                        {FSettings.AutoSendHRDlog, qusHRDlog},
                                                        {FSettings.AutoSendClublog, qusClublog},
                                                        {FSettings.AutoSendQRZCOM, qusQRZCOM}};
  for (const auto& [enabled, service] : uploads) {
    if (enabled) {
      // The signal carries just the key and the service, so the receiver has to fetch the record
      // itself.
      emit UploadRequested(key, service);
    }
  }
  if (FSettings.ContactSendN1MM) {
    const int radio = FModule.Questions().ActiveRadioNumber();
    // This datagram is built from the record in memory. Its ID is made new for each message: 32
    // hexadecimal digits in upper case, without braces or hyphens.
    SendContactDatagram(FSettings.ContactAddressN1MM, FSettings.ContactPortN1MM,
                        GetContactInfoXML(Values, MyData.GetCallsign(), radio, QSysInfo::machineHostName(),
                                          QUuid::createUuid().toString(QUuid::Id128).toUpper()));
  }
  if (FSettings.ContactSendADIF) {
    SendContactDatagram(FSettings.ContactAddressADIF, FSettings.ContactPortADIF, adifText());
  }
}

// The QSO is saved whatever the network does; a failed datagram is logged.
void TQSOSave::SendContactDatagram(const QString& Host, quint16 Port, const QByteArray& Data)
{
  try {
    // Host and port come from the settings, so an exception from a wrong address ends here.
    // Otherwise it would leave PostQSO after the row has been written and skip the signals that
    // follow.
    SendUDPDatagram(Host, Port, Data.constData(), int(Data.size()));
  } catch (const std::exception& E) {
    qWarning().noquote() << "UDP contact to" << Host << Port << "failed:" << E.what();
  }
}

// ---- Field handlers ---------------------------------------------------------------

void TQSOSave::LogDataSetCallChange(TLogField& Sender)
{
  if (!FModule.LogFunctionEnabled()) {
    return;
  }
  TLogDataSet& dataSet = Sender.DataSet();
  TLogRecord values;
  // The country look-up works on a record, so the dataset is copied first. The copy is not updated
  // by the writes below; the test for an empty State at the end sees the value from before them.
  dataSet.GetRecord(values);
  TCountryData data;
  GetRecordCountryData(values, data);
  // A country set by hand survives a change of the call. The flag is the one country value
  // refreshed here, and it follows the stored prefix.
  if (At(values, CountryByHandField).toBool()) {
    SetFieldValue(dataSet, "FlagNumer", data.FlagNumer);
  } else {
    SetFieldValue(dataSet, "Country", data.MainPref);
    SetFieldValue(dataSet, "P150C", data.P150C);
    SetFieldValue(dataSet, "Continent", data.Continent);
    SetFieldValue(dataSet, "WAZ", data.WAZ);
    SetFieldValue(dataSet, "ITU", data.ITU);
    SetFieldValue(dataSet, "FlagNumer", data.FlagNumer);
    SetFieldValue(dataSet, "Prefix", data.Prefix);
  }
  // A state that has been entered is kept; the look-up fills an empty one.
  if (Text(values, "State").isEmpty()) {
    SetFieldValue(dataSet, "State", data.State);
  }
}

void TQSOSave::LogDataSetOnQSLFieldChange(TLogField& Sender)
{
  const bool received = Sender.FieldName == QLatin1String("QSLR");
  // The flag stops a nested call while this handler writes its own fields. Fields other than QSLR
  // and QSLS are ignored, so one handler can be attached to more of them.
  if (FInQSLFieldChange || (!received && Sender.FieldName != QLatin1String("QSLS"))) {
    return;
  }
  FInQSLFieldChange = true;
  // The destructor clears the flag on every way out, an exception included. Left set, it would
  // switch off this handler for as long as the object lives.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FInQSLFieldChange};
  TLogDataSet& dataSet = Sender.DataSet();
  const char* date = received ? "QSLR_Date" : "QSLS_Date";
  // Setting the mark puts today's UTC date in place of an earlier one. Taking it away clears the
  // date and the legend too, so no details remain for a card that is not marked.
  if (Sender.Value().toBool()) {
    SetFieldValue(dataSet, date, TodayUTC());
  } else {
    SetFieldValue(dataSet, date, QVariant());
    SetFieldValue(dataSet, received ? "QSLR_Legend" : "QSLS_Legend", QString());
  }
}

void TQSOSave::LogDataSetDateGetText(TLogField& Sender, QString& Text, bool)
{
  const double date = Sender.Value().toDouble();
  // Day numbers up to 1 are treated as no date, so a stored 0 shows as an empty cell and not as a
  // day in 1899.
  Text = Sender.IsNull() || date <= 1 ? QString()
                                      : FormatDateByPattern(FSettings.LogDateFormat, false, SerialToDate(date));
}

void TQSOSave::LogDataSetTimeGetText(TLogField& Sender, QString& Text, bool)
{
  if (Sender.IsNull()) {
    Text.clear();
    return;
  }
  const double time = Sender.Value().toDouble();
  // Stored times are whole minutes; rounding to the second keeps a fraction
  // just below a minute from showing the minute before.
  const int seconds = int(std::llround((time - std::floor(time)) * 86400)) % 86400;
  // For example, 18:30 stored as 0.770833 gives 66599.97 seconds, rounds to 66600 and shows 18:30.
  // Cut instead of rounded, it would show 18:29.
  Text = FormatTimeByPattern(FSettings.LogTimeFormat, false, QTime(0, 0).addSecs(seconds));
}

void TQSOSave::LogDataSetFreqGetText(TLogField& Sender, QString& Text, bool)
{
  if (Sender.IsNull()) {
    Text.clear();
    return;
  }
  const double freq = Sender.Value().toDouble();
  Text = FModule.Questions().FreqText(freq);
}

void TQSOSave::LogDataSetFreqSetText(TLogField& Sender, const QString& Text)
{
  // The counterpart of LogDataSetFreqGetText: both directions go through Questions, so the shown
  // format and the accepted one have to be changed together.
  Sender.SetValue(FModule.Questions().FreqOfText(Text));
}

void TQSOSave::LogDataSetDistanceGetText(TLogField& Sender, QString& Text, bool)
{
  const double distance = Sender.Value().toDouble();
  // The number follows the desktop's language, with one decimal place. It is meant for display and
  // is not a format to read back.
  Text = Sender.IsNull() || distance == -1 ? QString() : QLocale().toString(distance, 'f', 1) + QStringLiteral(" km.");
}

void TQSOSave::LogDataSetCountryGetText(TLogField& Sender, QString& Text, bool)
{
  Text = Sender.IsNull() ? QString() : Sender.Value().toString();
  // With country names switched off the cell shows the stored code itself.
  if (Text.isEmpty() || !FModule.Questions().CountryNamesShown()) {
    return;
  }
  // The same handler serves two kinds of code. The field name decides which table is searched, so
  // the P150C field must keep that name.
  Text = CountryNameOfCode(Text, Sender.FieldName == QLatin1String("P150C"));
}

QString CountryNameOfCode(const QString& Code, bool P150C)
{
  TCountryData data;
  if (P150C) {
    GetCountryDataByP150C(Code, data);
  } else {
    GetCountryDataByMainPrefix(Code, data);
  }
  return data.Country;
}

QString QSLLetters(bool Paper, const QString& Legend, bool LoTW, bool EQSL, bool Clublog, bool Hamlog)
{
  QString letters;
  // The paper card gives at most one letter, and it comes first. A legend of some other wording
  // gives none, while an empty one gives P. Example: a paper card with legend "buro", plus LoTW
  // and Clublog, gives "BLC".
  if (Paper) {
    const QString legend = Legend.toUpper();
    if (legend.isEmpty()) {
      letters += QLatin1Char('P');
    } else if (legend == QLatin1String("B") || legend == QLatin1String("BURO")) {
      letters += QLatin1Char('B');
    } else if (legend == QLatin1String("D") || legend == QLatin1String("DIRECT")) {
      letters += QLatin1Char('D');
    } else if (legend == QLatin1String("G") || legend == QLatin1String("GLOBAL")) {
      letters += QLatin1Char('G');
    }
  }
  const std::pair<bool, char> services[] = {{LoTW, 'L'}, {EQSL, 'E'}, {Clublog, 'C'}, {Hamlog, 'H'}};
  for (const auto& [set, letter] : services) {
    if (set) {
      letters += QLatin1Char(letter);
    }
  }
  return letters;
}

void TQSOSave::LogDataSetCalcFields(TLogDataSet& DataSet)
{
  // Without a key there is no record in the dataset, so there is nothing to calculate.
  if (FieldValue(DataSet, "KeyField").isNull()) {
    return;
  }
  const auto flag = [&DataSet](const char* Name) { return FieldValue(DataSet, Name).toBool(); };
  SetFieldValue(DataSet, "QSL_R",
                QSLLetters(flag("QSLR"), FieldValue(DataSet, "QSLR_Legend").toString(), flag("LoTWR"), flag("eQSLR"),
                           flag("ClublogR"), flag("HamlogR")));
  SetFieldValue(DataSet, "QSL_S",
                QSLLetters(flag("QSLS"), FieldValue(DataSet, "QSLS_Legend").toString(), flag("LoTWS"), flag("eQSLS"),
                           flag("ClublogS"), flag("HamlogS")));
  // The look-ups by call below can run for every row the grid draws, so they are made just for
  // columns that are on display. The QSL letters need fields of the row alone and are computed
  // without asking.
  const auto shown = [&](const char* Column) {
    return FModule.Questions().CalculatedColumnShown(DataSet, QLatin1String(Column));
  };
  // The reference module may be absent. The two columns that depend on it then stay as they are.
  TDataBaseModule* references = DataBaseModule();
  const QString call = FieldValue(DataSet, "Call").toString();
  if (shown("MemberOf") && references != nullptr) {
    bool lotw = false, eqsl = false, hamlog = false;
    references->IsUserOf(call, lotw, eqsl, hamlog);
    // Paper and Clublog are passed as false, so this column can hold the letters L, E and H, in
    // that order.
    SetFieldValue(DataSet, "MemberOf", QSLLetters(false, QString(), lotw, eqsl, false, hamlog));
  }
  if (shown("Clubs") && references != nullptr) {
    SetFieldValue(DataSet, "Clubs", references->GetClubs(call));
  }
}

// ---- Cursor moves and deletion --------------------------------------------------------

void TQSOSave::SetCurrentRecCountryData(const TLogRecord& Values)
{
  TCountryData data;
  // The look-up comes first as a base for what the record does not store, such as the country's
  // name and position. The stored values then replace their counterparts, so what the operator
  // changed in the log wins over the country tables.
  GetRecordCountryData(Values, data);
  data.P150C = Text(Values, "P150C");
  data.Continent = Text(Values, "Continent");
  data.WAZ = At(Values, "WAZ").toInt();
  data.ITU = At(Values, "ITU").toInt();
  data.Prefix = Text(Values, "Prefix");
  data.FlagNumer = At(Values, "FlagNumer").toInt();
  const QString locator = Text(Values, "WWLoc");
  // A valid locator gives a closer position than the middle of a country. With an invalid or empty
  // one the country's position stays.
  if (IsValidLocator(locator)) {
    LocatorToLatLon(locator, data.Lat, data.Lon, true);
  }
  // The shared copy is replaced once the data is complete, so it does not mix two records if a
  // look-up throws.
  CurrentRecCountryData = data;
}

void TQSOSave::LogDataSetAfterScroll(bool WithDataSet)
{
  // Nothing is followed while the program is starting or closing, or while the log functions are
  // switched off for a bulk change.
  if (AppState.load() != asRunning || !FModule.LogFunctionEnabled()) {
    return;
  }
  TLogRecord values;
  FModule.LogDataSet.GetRecord(values);
  SetCurrentRecCountryData(values);
  // The grid's cursor row is taken over when Questions agrees, and the argument tells it which
  // kind of scroll this is.
  if (FModule.Questions().LogGridTakesCursor(WithDataSet ? 1 : 0)) {
    FModule.EndSelRecNo = FModule.RecNo();
  }
  emit CursorMoved();
  // The totals, scroll bar and call are refreshed for a real move in the dataset. The short form
  // used before a deletion leaves them out, since the rows are about to change.
  if (WithDataSet && !FModule.LogName().isEmpty()) {
    emit TotalQSOChanged();
    const int count = FModule.RecordCount();
    if (count > 0 && FModule.RecNo() >= 0) {
      // The scroll bar counts records from 1.
      emit GridScrollBarChanged(1, count, FModule.RecNo() + 1);
    }
    emit CursorCallChanged(Text(values, "Call"));
  }
  emit PluginNotify(pnCursorMoved);
}

void TQSOSave::LogDataSetBeforeDelete()
{
  // Brings the country data up to date with the record about to go, without refreshing totals and
  // scroll bar.
  LogDataSetAfterScroll(false);
}

void TQSOSave::LogDataSetAfterDelete()
{
  if (!FModule.LogFunctionEnabled()) {
    return;
  }
  // The question waits for a person: never while a write of the log is
  // still open (a bulk change runs its own recalculation).
  if (!FModule.LogConnection.InTransaction() &&
      MSG(QStringLiteral("Recalculate all statistics?"), QStringLiteral("DXCC Statistic"), mbYesNo | mbIconQuestion) ==
          idYes) {
    emit StatisticsRecalculationAsked();
  }
  emit SelectedCountChanged();
  // The deletion reaches the statistics of the now-current record, the
  // spots, the log network (as a refresh), the grid, plug-ins and timer.
  DataSetState = dssEdit;
  TLogRecord values;
  // The deleted row is gone from the reloaded dataset, so this is the record the cursor now stands
  // on.
  FModule.LogDataSet.GetRecord(values);
  // With the state set to an edit, this sends the refresh message and skips the uploads and
  // datagrams that a new QSO would cause.
  LogDataSetAfterPost(values);
  if (FModule.Questions().ContestWindowOpen()) {
    emit ContestRecalculationAsked();
  }
}

bool TQSOSave::ScrollTo(int Row)
{
  // Rows count from 0, so the last valid one is RecordCount() - 1. An empty log refuses every row.
  if (Row < 0 || Row >= FModule.RecordCount()) {
    return false;
  }
  const bool moved = FModule.MoveTo(Row);
  // The signals go out whether or not the move succeeded; the result of MoveTo is what the caller
  // gets.
  LogDataSetAfterScroll(true);
  return moved;
}

bool TQSOSave::DeleteQSO(qint64 KeyField)
{
  if (FModule.LogName().isEmpty()) {
    return false;
  }
  // The cursor goes to the row first, so that the step before the deletion works on the right
  // record and the cursor later stays near that place. A key outside the rows now listed is
  // deleted all the same, without a move.
  const int row = FModule.Rows.IndexOfKey(KeyField);
  if (row >= 0) {
    FModule.MoveTo(row);
  }
  return DeleteWhere(QStringLiteral(" WHERE KeyField = ?1"), KeyField) > 0;
}

int TQSOSave::DeleteSelectedQSOs()
{
  if (FModule.LogName().isEmpty()) {
    return 0;
  }
  // -1 tells DeleteWhere that the condition has no parameter to bind.
  return DeleteWhere(QStringLiteral(" WHERE SelectField <> 0"), -1);
}

int TQSOSave::DeleteAllQSOs()
{
  if (FModule.LogName().isEmpty()) {
    return 0;
  }
  // The empty condition removes every row; the table itself stays.
  return DeleteWhere(QString(), -1);
}

// The delete events around one statement of its own transaction, which is
// committed before the after-delete steps (and their question) run.
int TQSOSave::DeleteWhere(const QString& Where, qint64 KeyField)
{
  FModule.CheckWritable();
  LogDataSetBeforeDelete();
  int deleted = 0;
  {
    TSqlTransaction transaction(FModule.LogConnection);
    TSqlStatement remove =
        FModule.LogConnection.Prepare(QStringLiteral("DELETE FROM ") + QuoteSqlName(FModule.LogName()) + Where);
    // A key of 0 or more is bound as ?1, so Where must hold that parameter exactly when such a key
    // is passed.
    if (KeyField >= 0) {
      remove.Bind(1, KeyField);
    }
    remove.Execute();
    // The count is taken right after the delete, before another statement on this connection can
    // replace it.
    deleted = FModule.LogConnection.Changes();
    transaction.Commit();
  }
  // Nothing matched, so the reload, the question and the signals are skipped, although the step
  // before the deletion has already run.
  if (deleted == 0) {
    return 0;
  }
  // The position must be saved before the reload, which may move the cursor.
  const int keep = FModule.RecNo();
  FModule.LogDataSetOpenAndSort(false);
  if (keep >= 0 && FModule.RecordCount() > 0) {
    // The old position is limited to the last row left. With 10 rows, the cursor on row 9 and 2
    // rows deleted, 8 remain and the cursor goes to min(9, 7) = 7.
    FModule.MoveTo(std::min(keep, FModule.RecordCount() - 1));
  }
  // This has to come after the block above has ended: LogDataSetAfterDelete asks its question only
  // when no transaction is open, and it reads the current record of the reloaded dataset.
  LogDataSetAfterDelete();
  return deleted;
}
