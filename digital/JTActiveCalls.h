#pragma once
// The logic of the decodes window: the intake of one analysed decode from
// the WSJT-X, JTDX or MSHV link (country status, report to the QSO entry,
// the operator's filters, users, country, distance), the decode-period
// count of the link's status step, and at the end of a period the automatic
// answer or call, sent as a Reply on the link's own socket. The window owns
// one `TJTActiveCalls`, reachable program-wide while it lives; the link
// hands it its datagrams through JTDecodeIntake and friends. It asks the
// log, the country tables, the band plan and the alarm sounds through the
// `TJTActiveCallsLookups` it is made with, and tells its window by signals.
// Main thread only; a box is never raised here (nothing on the air may open
// one per decode).

#include "digital/JTCallsTable.h"
#include "digital/WSJTUnit.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <memory>

struct TCountryData;

// The check states of the window's filter and automatic menu items.
enum TJTContinent { jctEU, jctAS, jctNA, jctSA, jctAF, jctOC, jctCount };
struct TJTCallsFilters {
  // Hide worked calls: worked at all, on this band, on this band and mode.
  bool HideWorked = false;
  bool HideWorkedBand = false;
  bool HideWorkedBandMode = false;
  std::array<bool, jctCount> HideContinent{};
  bool ContinentNotForAlarmed = false;
  bool ContinentNotForColored = false;
  bool ShowOnlyAlarmed = false;
  bool ShowOnlyColored = false;
  bool ShowOnlyCQ = false;
  bool ShowLoTW = false;
  bool ShoweQSL = false;
  bool ShowHamlog = false;
  bool UsersNotForAlarmed = false;
  bool UsersNotForColored = false;
  bool UseAutoCall = false;
  bool UseAutoAnswer = false;
};
// "EU", "AS", ... in TJTContinent order.
QString JTContinentCode(int Continent);

// What the intake asks of the rest of the program.
class TJTActiveCallsLookups {
public:
  virtual ~TJTActiveCallsLookups() = default;
  virtual quint32 CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const = 0;
  virtual QString BandOfFreq(double FreqMHz) const = 0;
  virtual void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const = 0;
  // The call's country at today's date.
  virtual void CountryToday(const QString& Call, TCountryData& Data) const = 0;
  virtual bool IsAlarmed(quint32 Status) const = 0;
  virtual bool IsColored(quint32 Status) const = 0;
  virtual void PlayAlarm(quint32 Status) = 0;
  // A steady clock in ms (decode periods).
  virtual qint64 NowMs() const = 0;
};

// The program's own: the worked/confirmed statistic, the band plan, the open
// log's service users, the country tables and the status alarms.
class TProgramJTActiveCallsLookups final : public TJTActiveCallsLookups {
public:
  TProgramJTActiveCallsLookups() { FClock.start(); }
  quint32 CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const override;
  QString BandOfFreq(double FreqMHz) const override;
  void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const override;
  void CountryToday(const QString& Call, TCountryData& Data) const override;
  bool IsAlarmed(quint32 Status) const override;
  bool IsColored(quint32 Status) const override;
  void PlayAlarm(quint32 Status) override;
  qint64 NowMs() const override { return FClock.elapsed(); }

private:
  QElapsedTimer FClock;
};

// Status bits of the intake.
enum : quint32 {
  jtsNoCountry = 0x10000000,
  jtsNotEvaluated = 0x20000000,
  jtsWorked = 0x10000,
  jtsWorkedBand = 0x8000,
  jtsWorkedBandMode = 0x4000,
};

// The link the decodes come from: the active link when it is one of the
// WSJT-X family, else null.
TWSJT_ExtProg* ActiveWSJTLink();

class TJTActiveCalls : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 PeriodPauseMs = 10000;

  // Lookups outlives the object.
  explicit TJTActiveCalls(TJTActiveCallsLookups& Lookups);
  ~TJTActiveCalls() override;

  TJTCallsTable& Table() { return *FTable; }
  TJTCallsFilters& Filters() { return FFilters; }

  // The status of a decode: 0x10000000 without a call, 0x20000000 when the
  // link has no mode or the call is "TNX", else the country status.
  quint32 DecodeStatus(const TWSJT_ExtProg& Link, const QString& DxCall) const;
  // Steps 3 to 7 of the intake: status, filters, lookups, listing. A decode
  // without a country status is not listed.
  void Intake(const TWSJT_ExtProg& Link, const TWSJTData_Decode& Decode, const TWSJTDecodeAnalysis& Analysis);
  // The link's status step: transmit text, decode passes, period ends.
  void StatusStep(const TWSJTData_Status& Status);
  // The end of a decode period: one automatic answer or call at most.
  void EndDecode();
  // A Reply for the row in display order, sent now (the operator's choice).
  void ReplyToRow(int Row);
  void Clear();

  int CountDecodes() const { return FCountDecodes; }
  void SetCountDecodes(int Value) { FCountDecodes = Value; }
  int DecodePass() const { return FDecodePass; }
  bool DoAutoCall() const { return FDoAutoCall; }
  void SetDoAutoCall(bool Value);
  bool DoAutoAnswer() const { return FDoAutoAnswer; }
  void SetDoAutoAnswer(bool Value);
  QString LastAutoCall() const { return FLastAutoCall; }

signals:
  // The status bar's first panel; Visible shows or hides the bar.
  void StatusChanged(const QString& Text, bool Visible);
  // The list's display is held while EndDecode scans it.
  void DisplayFrozen(bool Frozen);

private:
  bool PassesFilters(const TWSJT_ExtProg& Link, const TWSJTDecodeAnalysis& Analysis, quint32 Status,
                     TJTCallRow& Row) const;
  void List(const TWSJT_ExtProg& Link, const TWSJTData_Decode& Decode, const TWSJTDecodeAnalysis& Analysis,
            quint32 Status, TJTCallRow& Row);
  void TransmitText(const TWSJTData_Status& Status);
  void DecodingChanged(bool Decoding, qint8 LinkKind);
  // The row to answer automatically, or -1.
  int AutoAnswerRow() const;
  int AutoCallRow();
  void SendReply(int Row);

  TJTActiveCallsLookups& FLookups;
  std::unique_ptr<TJTCallsTable> FTable;
  TJTCallsFilters FFilters;
  int FCountDecodes = 3;
  bool FDoAutoCall = false;
  bool FDoAutoAnswer = false;
  QString FLastAutoCall;
  bool FDoClear = false;
  bool FDecoding = false;
  int FDecodePass = 0;
  qint64 FLastDecodeStart = 0;
  bool FHaveDecodeStart = false;
};

// The window's logic while it lives; null otherwise.
TJTActiveCalls* ActiveJTCalls();

// What the link received: a new decode, a status, a Clear message.
void JTDecodeIntake(const TWSJTData_Decode& Decode, const TWSJTDecodeAnalysis& Analysis);
void JTStatusIntake(const TWSJTData_Status& Status);
void JTClearDecodes();
// The report in a decode addressed to me ("R-07" gives "-07"); empty when
// its last word is no report.
QString JTReportToMe(const QString& Message);
// The distance in km to Grid, or to the country's position when Grid is no
// locator; 0 (and one line in the messages window, through Links) when it
// cannot be worked out.
qint32 JTDistance(TDigitalLinks& Links, const QString& Call, const QString& Grid, double CountryLat, double CountryLon);
