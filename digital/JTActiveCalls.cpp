/*
 * Turns the decodes and status reports of a WSJT-type link into a filtered list of stations, and
 * picks one to answer or call when a decoding period ends. A decode enters through JTDecodeIntake,
 * which first offers a report to the QSO entry and then passes the decode to Intake, where the
 * status check and the filters decide whether List appends a row. Status reports enter through
 * JTStatusIntake; a change of the decoding flag starts or ends a pass, and EndDecode chooses a row
 * and sends the reply. Both paths find the list through one registered TJTActiveCalls object.
 * Order matters: a decoding start may clear the table, so the decodes of a period have to arrive
 * between its start and its end.
 */
#include "digital/JTActiveCalls.h"

#include "Utils/CountryStatus.h"
#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "digital/AutoCall.h"
#include "digital/DigitalLinks.h"
#include "logstore/DataBaseModule.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "spots/SpotStatus.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QRegularExpression>

#include <cmath>

namespace {

TJTActiveCalls* GActiveCalls = nullptr;

bool QSOEntryOpen(const TExtProgData& Link)
{
  return Link.Links().Peer().QSOEntryOpen();
}

// The QSO entry is open and holds no call or Call (no link: nobody to call).
bool EntryFreeFor(const QString& Call)
{
  const TWSJT_ExtProg* link = ActiveWSJTLink();
  if (link == nullptr || !QSOEntryOpen(*link)) {
    return false;
  }
  const QString entry = ActiveCall().GetQSOEntryCall();
  return entry.isEmpty() || entry == Call;
}

// A directed CQ of four words or more is never called.
bool CallableLength(const QString& Message)
{
  // Repeated blanks do not count as words. "CQ K1ABC FN42" has three and may be called, "CQ DX
  // K1ABC FN42" has four and is refused.
  const qsizetype words = Message.split(u' ', Qt::SkipEmptyParts).size();
  return words == 2 || words == 3;
}

// Reverses the field copying done in List, so a reply carries the decode's own values. The mode
// comes from TxMode, which holds the decode's mode, and not from ModeStr, which holds the link's.
TWSJTData_Decode DecodeOfRow(const TJTCallRow& Row)
{
  TWSJTData_Decode decode;
  decode.Time = Row.TimeMessage;
  decode.snr = Row.DB;
  decode.Delta_time = Row.DeltaTime;
  decode.Delta_frequency = Row.DeltaFreq;
  decode.Mode = Row.TxMode;
  decode.Message = Row.Message;
  decode.Low_confidence = Row.LowConfidence;
  return decode;
}

// Step 2 of the intake: a report sent to me by the station in the QSO entry
// goes into its received report.
void TakeReportToMe(TWSJT_ExtProg& Link, const TWSJTData_Decode& Decode, const TWSJTDecodeAnalysis& Analysis)
{
  if (!Analysis.IsMyCall || Analysis.DxCall != ActiveCall().GetQSOEntryCall()) {
    return;
  }
  const QString report = JTReportToMe(Decode.Message);
  if (!report.isEmpty() && QSOEntryOpen(Link)) {
    Link.SetField_QSOEntry(QStringLiteral("RSTR"), report);
  }
}

}  // namespace

QString JTContinentCode(int Continent)
{
  // The position in this array is the continent number, so the order has to stay in step with the
  // jct constants that also index HideContinent.
  static const char* const codes[jctCount] = {"EU", "AS", "NA", "SA", "AF", "OC"};
  return Continent >= 0 && Continent < jctCount ? QString::fromLatin1(codes[Continent]) : QString();
}

quint32 TProgramJTActiveCallsLookups::CountryStatus(const QString& Call, const QString& BandADIF,
                                                    const QString& Mode) const
{
  return GetCountryStatusOfCall(Call, BandADIF, Mode);
}

QString TProgramJTActiveCallsLookups::BandOfFreq(double FreqMHz) const
{
  return GetBandADIFFromFreq(FreqMHz);
}

void TProgramJTActiveCallsLookups::IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const
{
  // Without a data module the three flags keep the values the caller passed in.
  if (TDataBaseModule* module = DataBaseModule()) {
    module->IsUserOf(Call, LoTW, eQSL, Hamlog);
  }
}

void TProgramJTActiveCallsLookups::CountryToday(const QString& Call, TCountryData& Data) const
{
  GetCountryDataForCall(Call, TodayDayNumber(), Data);
}

bool TProgramJTActiveCallsLookups::IsAlarmed(quint32 Status) const
{
  return GetTopCountryStatus(Status) >= cfsiNewCall;
}

bool TProgramJTActiveCallsLookups::IsColored(quint32 Status) const
{
  return IsCountryStatusHighlighted(Status);
}

void TProgramJTActiveCallsLookups::PlayAlarm(quint32 Status)
{
  PlayCountryStatusAlarm(Status, 1);
}

TWSJT_ExtProg* ActiveWSJTLink()
{
  // The cast gives null both when no link is active and when the active one is of another kind, so
  // callers need a single test.
  return dynamic_cast<TWSJT_ExtProg*>(ActiveExtProg());
}

TJTActiveCalls* ActiveJTCalls()
{
  return GActiveCalls;
}

QString JTReportToMe(const QString& Message)
{
  static const QRegularExpression report(QStringLiteral("^[+-][0-9]{2}$"));
  // The last word decides. "R-12" loses its R and gives "-12", and "+05" is taken as it is. "RR73"
  // becomes "R73" and "73" has no sign, so neither matches and the result is empty.
  QString word = Message.trimmed().section(u' ', -1);
  if (word.startsWith(u'R')) {
    word.remove(0, 1);
  }
  return report.match(word).hasMatch() ? word : QString();
}

qint32 JTDistance(TDigitalLinks& Links, const QString& Call, const QString& Grid, double CountryLat, double CountryLon)
{
  // The country's coordinates are the fallback; a valid locator in the message replaces them with
  // the station's own square.
  double lat = CountryLat;
  double lon = CountryLon;
  if (IsValidLocator(Grid)) {
    LocatorToLatLon(Grid, lat, lon, true);
  }
  const double distance = GetDistance(MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon, lat, lon);
  if (!std::isfinite(distance)) {
    // A line per call, never a box: the decodes keep coming.
    Links.ReportProblem(QStringLiteral("Distance ") + Call,
                        QStringLiteral("Error calculate distance! %1 %2").arg(Call, Grid));
    return 0;
  }
  return qint32(std::lround(distance));
}

void JTDecodeIntake(const TWSJTData_Decode& Decode, const TWSJTDecodeAnalysis& Analysis)
{
  TWSJT_ExtProg* link = ActiveWSJTLink();
  if (link == nullptr) {
    return;
  }
  // Runs before the list is looked up, so a report reaches the QSO entry even when no list exists
  // or the filters would drop the decode.
  TakeReportToMe(*link, Decode, Analysis);
  if (TJTActiveCalls* calls = ActiveJTCalls()) {
    calls->Intake(*link, Decode, Analysis);
  }
}

void JTStatusIntake(const TWSJTData_Status& Status)
{
  if (TJTActiveCalls* calls = ActiveJTCalls()) {
    calls->StatusStep(Status);
  }
}

void JTClearDecodes()
{
  if (TJTActiveCalls* calls = ActiveJTCalls()) {
    calls->Clear();
  }
}

// ---- TJTActiveCalls

TJTActiveCalls::TJTActiveCalls(TJTActiveCallsLookups& Lookups)
    : FLookups(Lookups), FTable(std::make_unique<TJTCallsTable>())
{
  GActiveCalls = this;
}

TJTActiveCalls::~TJTActiveCalls()
{
  // A newer object may have registered itself in the meantime; its registration must survive the
  // end of an older one.
  if (GActiveCalls == this) {
    GActiveCalls = nullptr;
  }
}

// Gives the country status of the call on the link's current band and mode. The frequency is
// divided by 1e6 for the band lookup, so 14074000 becomes 14.074. An empty call, a link without a
// mode and the word "TNX" yield marker bits instead, which make Intake drop the decode.
quint32 TJTActiveCalls::DecodeStatus(const TWSJT_ExtProg& Link, const QString& DxCall) const
{
  if (DxCall.isEmpty()) {
    return jtsNoCountry;
  }
  if (Link.Mode().isEmpty() || DxCall == QLatin1String("TNX")) {
    return jtsNotEvaluated;
  }
  return FLookups.CountryStatus(DxCall, FLookups.BandOfFreq(double(Link.Freq()) / 1e6), Link.Mode());
}

void TJTActiveCalls::Intake(const TWSJT_ExtProg& Link, const TWSJTData_Decode& Decode,
                            const TWSJTDecodeAnalysis& Analysis)
{
  const quint32 status = DecodeStatus(Link, Analysis.DxCall);
  if ((status & (jtsNoCountry | jtsNotEvaluated)) != 0) {
    return;
  }
  TJTCallRow row;
  if (!PassesFilters(Link, Analysis, status, row)) {
    return;
  }
  List(Link, Decode, Analysis, status, row);
}

// Stations that call me or that I selected pass every filter; the others
// pass the three groups in order. Row takes the users and the country.
bool TJTActiveCalls::PassesFilters(const TWSJT_ExtProg& Link, const TWSJTDecodeAnalysis& Analysis, quint32 Status,
                                   TJTCallRow& Row) const
{
  TCountryData country;
  const bool bypass = Analysis.IsMyCall || Analysis.IsSelectedDXCall;
  const TJTCallsFilters& f = FFilters;
  // The worked filters have no exception for alarmed or coloured stations, unlike the user and
  // continent groups below.
  if (!bypass) {
    if ((f.HideWorked && (Status & jtsWorked) != 0) || (f.HideWorkedBand && (Status & jtsWorkedBand) != 0) ||
        (f.HideWorkedBandMode && (Status & jtsWorkedBandMode) != 0)) {
      return false;
    }
  }
  const bool alarmed = FLookups.IsAlarmed(Status);
  const bool colored = FLookups.IsColored(Status);
  if (!bypass &&
      ((f.ShowOnlyAlarmed && !alarmed) || (f.ShowOnlyColored && !colored) || (f.ShowOnlyCQ && !Analysis.IsCQ))) {
    return false;
  }
  // Looked up for bypassing stations too, because the row shows these flags whatever the filters
  // say.
  FLookups.IsUserOf(Analysis.DxCall, Row.LoTWUser, Row.eQSLUser, Row.HamlogUser);
  // The switched-on user filters add up: with ShowLoTW and ShoweQSL both set, a station must use
  // both services. With none set, everyone passes this group.
  const bool usersPass =
      (alarmed && f.UsersNotForAlarmed) || (colored && f.UsersNotForColored) ||
      ((!f.ShowLoTW || Row.LoTWUser) && (!f.ShoweQSL || Row.eQSLUser) && (!f.ShowHamlog || Row.HamlogUser));
  if (!bypass && !usersPass) {
    return false;
  }
  FLookups.CountryToday(Analysis.DxCall, country);
  bool continentHidden = false;
  for (int c = 0; c < jctCount; ++c) {
    // A country without a continent code equals none of the codes and is therefore not hidden.
    continentHidden = continentHidden || (f.HideContinent[size_t(c)] && country.Continent == JTContinentCode(c));
  }
  const bool continentPass =
      (alarmed && f.ContinentNotForAlarmed) || (colored && f.ContinentNotForColored) || !continentHidden;
  if (!bypass && !continentPass) {
    return false;
  }
  Row.Country = country.MainPref;
  Row.CountryName = country.Country;
  Row.Distance = JTDistance(Link.Links(), Analysis.DxCall, Analysis.DxGrid, country.Lat, country.Lon);
  return true;
}

void TJTActiveCalls::List(const TWSJT_ExtProg& Link, const TWSJTData_Decode& Decode,
                          const TWSJTDecodeAnalysis& Analysis, quint32 Status, TJTCallRow& Row)
{
  // Sounds after the filters, so a station kept out of the list raises no alarm.
  FLookups.PlayAlarm(Status);
  Row.Call = Analysis.DxCall;
  Row.Grid = Analysis.DxGrid;
  Row.DB = Decode.snr;
  Row.DeltaTime = Decode.Delta_time;
  Row.DeltaFreq = Decode.Delta_frequency;
  Row.ModeStr = Link.Mode();
  Row.Message = Decode.Message;
  Row.TxMode = Decode.Mode;
  Row.TimeMessage = Decode.Time;
  Row.LowConfidence = Decode.Low_confidence;
  Row.CountryStatus = Status;
  Row.IsCQ = Analysis.IsCQ;
  Row.IsMyCall = Analysis.IsMyCall;
  Row.IsSelectedDXCall = Analysis.IsSelectedDXCall;
  FTable->Append(Row);
}

void TJTActiveCalls::StatusStep(const TWSJTData_Status& Status)
{
  // Returns before FDecoding is compared, so a decoding change reported during transmission is
  // handled by the first status after it.
  if (Status.Transmitting) {
    TransmitText(Status);
    return;
  }
  // Clears the text before the decoding step, because that step may set a new "Wait ..." text that
  // would otherwise be wiped at once.
  emit StatusChanged(QString(), false);
  if (Status.Decoding != FDecoding) {
    FDecoding = Status.Decoding;
    const TWSJT_ExtProg* link = ActiveWSJTLink();
    DecodingChanged(Status.Decoding, link != nullptr ? link->Kind() : qint8(epNone));
  }
}

void TJTActiveCalls::TransmitText(const TWSJTData_Status& Status)
{
  QString text;
  if (Status.DX_call.isEmpty()) {
    text = QStringLiteral("Calling CQ");
  } else if (FDoAutoCall) {
    // The flag is used up by the first transmitting status that names a station; later ones show
    // the plain "Calling" text.
    SetDoAutoCall(false);
    text = QStringLiteral("Auto call ") + Status.DX_call;
  } else if (FDoAutoAnswer) {
    SetDoAutoAnswer(false);
    text = QStringLiteral("Auto answer ") + Status.DX_call;
  } else {
    text = QStringLiteral("Calling ") + Status.DX_call;
  }
  emit StatusChanged(text, true);
}

// WSJT-X decodes a period up to three times: only the pass CountDecodes
// ends it. JTDX and MSHV end a period with every pass; MSHV keeps its list
// across periods until a pause of over 10 s.
void TJTActiveCalls::DecodingChanged(bool Decoding, qint8 LinkKind)
{
  if (Decoding) {
    const qint64 now = FLookups.NowMs();
    // A new period starts after a pass that ended the last one, on the very first start, or after
    // a long pause. The pause also recovers when WSJT-X delivered fewer passes than FCountDecodes
    // and FDoClear was not set.
    if (FDoClear || !FHaveDecodeStart || now - FLastDecodeStart > PeriodPauseMs) {
      FDecodePass = 1;
      Clear();
      FDoClear = false;
    } else {
      ++FDecodePass;
    }
    FLastDecodeStart = now;
    FHaveDecodeStart = true;
    return;
  }
  // With FCountDecodes at 3, the WSJT-X passes 1 and 2 change nothing here and pass 3 ends the
  // period. A missing link arrives as epNone and does not count.
  const bool counts = LinkKind == epJTDX || LinkKind == epMSHV || (LinkKind == epWSJT && FDecodePass == FCountDecodes);
  if (counts) {
    EndDecode();
    FDoClear = LinkKind != epMSHV;
  }
}

void TJTActiveCalls::EndDecode()
{
  const TWSJT_ExtProg* link = ActiveWSJTLink();
  if (link == nullptr || link->Transmitting()) {
    return;
  }
  // Row indexes are chosen and used between this signal and its counterpart below; an added early
  // exit must still emit false.
  emit DisplayFrozen(true);
  // An answer to a station calling me goes first. Auto call is tried when auto answer is off and
  // also when it found no row.
  const int answer = FFilters.UseAutoAnswer ? AutoAnswerRow() : -1;
  if (answer >= 0) {
    FLastAutoCall = FTable->Row(answer).Call;
    SetDoAutoAnswer(true);
    SendReply(answer);
  } else if (FFilters.UseAutoCall) {
    const int call = AutoCallRow();
    if (call >= 0) {
      FLastAutoCall = FTable->Row(call).Call;
      SetDoAutoCall(true);
      SendReply(call);
    }
  }
  emit DisplayFrozen(false);
}

int TJTActiveCalls::AutoAnswerRow() const
{
  for (int i = 0; i < FTable->Count(); ++i) {
    const TJTCallRow& row = FTable->Row(i);
    if (row.IsMyCall && !row.IsCQ) {
      // The first station calling me settles the search: if the QSO entry holds another call, the
      // result is -1 and later rows are not tried.
      return EntryFreeFor(row.Call) ? i : -1;
    }
  }
  return -1;
}

// Among the CQ rows the largest number of wanted status bits wins (ties the
// earlier row); an alarm-list call is taken unless a wanted row follows;
// the station called last time only when nothing else qualifies.
int TJTActiveCalls::AutoCallRow()
{
  const quint64 mask = AutoCallMask();
  const QStringList& alarms = AutoCallList();
  const QString entry = ActiveCall().GetQSOEntryCall();
  quint64 best = 0;
  int chosen = -1;
  for (int i = 0; i < FTable->Count(); ++i) {
    const TJTCallRow& row = FTable->Row(i);
    if (!row.IsCQ || !CallableLength(row.Message) || !EntryFreeFor(row.Call)) {
      continue;
    }
    if (IsAlarmListCall(row.Call, alarms)) {
      chosen = i;
      // A station already in the QSO entry ends the search at once, so a contact in progress is
      // not dropped for a later row.
      if (entry == row.Call) {
        break;
      }
      continue;
    }
    // The masked bits are compared below as one number, so a higher bit outweighs the lower ones
    // together: 4 beats 3, although 3 has two bits set.
    const quint64 wanted = row.CountryStatus & mask;
    if (wanted == 0) {
      continue;
    }
    if (entry == row.Call) {
      chosen = i;
      break;
    }
    if (row.Call != FLastAutoCall && wanted > best) {
      best = wanted;
      chosen = i;
    } else if (row.Call == FLastAutoCall && chosen < 0) {
      // Leaves best at 0, so any later wanted row with another call still replaces this fallback.
      chosen = i;
    }
  }
  return chosen;
}

void TJTActiveCalls::SendReply(int Row)
{
  if (TWSJT_ExtProg* link = ActiveWSJTLink()) {
    link->SendReply(DecodeOfRow(FTable->Row(Row)));
  }
}

void TJTActiveCalls::ReplyToRow(int Row)
{
  // The index comes from outside and the table may have been cleared since; SendReply itself does
  // not check the range.
  if (Row >= 0 && Row < FTable->Count()) {
    SendReply(Row);
  }
}

void TJTActiveCalls::Clear()
{
  FTable->Clear();
}

void TJTActiveCalls::SetDoAutoCall(bool Value)
{
  FDoAutoCall = Value;
  if (Value) {
    emit StatusChanged(QStringLiteral("Wait Auto Call"), true);
  }
}

void TJTActiveCalls::SetDoAutoAnswer(bool Value)
{
  FDoAutoAnswer = Value;
  if (Value) {
    emit StatusChanged(QStringLiteral("Wait Auto Answer "), true);
  }
}
