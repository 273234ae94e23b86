#include "spots/ClusterParsing.h"

#include "Utils/RegularQZ.h"
#include "Utils/UTCTime.h"
#include "platform/DateTime.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const QString LiveLineMask = QStringLiteral("DX de %s:%p%f%p%w*%2d%2dZ*");
const QString ListingLineMask = QStringLiteral("%p%f%p%w%p%d-%s-%d%p%2d%2dZ*<%s>");

// More than this part of a day after the time of day, a spot time is yesterday's.
constexpr double FutureSpotTolerance = 0.042;

std::mutex ContestHookLock;
std::function<QStringList()> ContestModesHook;

// The hook is called outside the lock: it may take locks of its own.
QStringList ContestModesOfHook()
{
  std::function<QStringList()> hook;
  {
    std::lock_guard lock(ContestHookLock);
    hook = ContestModesHook;
  }
  return hook ? hook() : QStringList();
}

void CompleteWithContestHook(TSpot& Spot, bool FromListing)
{
  CompleteParsedSpot(Spot, FromListing, ContestModesOfHook());
}

double NowSerial()
{
  return DateTimeToSerial(NowUTC());
}

qint32 LocalDayNumber()
{
  return qint32(DateToSerial(QDate::currentDate()));
}

// The frequency in Hz at a resolution of 10 Hz (kHz x 100 rounded to the
// nearest integer, an exact half to the even neighbour); false for a value
// that is no spot frequency.
bool KHzToSpotFreq(double KHz, quint64& Freq)
{
  constexpr double MaxKHz = double(MaxSpotFreqHz) / 1000.0;
  if (!(KHz > 0) || KHz > MaxKHz) {
    return false;
  }
  const long double centiKHz = std::nearbyint(static_cast<long double>(KHz) * 100.0L);
  Freq = quint64(centiKHz) * 10;
  return Freq > 0;
}

// True when a band of the band plan holds the frequency, or no band plan is
// loaded yet (the spot server before its tables arrive): a spot between the
// bands would be filed with no band and no mode.
bool IsInBandPlan(quint64 Freq)
{
  return GetBandPlanSegments().empty() || !GetBandADIFFromFreq(double(Freq) / 1000000.0).isEmpty();
}

// A spotter is a call, with a cluster's marks ("-2", "-#" of a skimmer, "-@"
// of a web spot): letters, digits, "/", "-", "#" and "@" only. Anything else
// ("$QRM") is no station that spotted.
bool IsSpotterCall(const QString& Spotter)
{
  return !Spotter.isEmpty() && std::all_of(Spotter.begin(), Spotter.end(), [](QChar C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'/' || C == u'-' ||
           C == u'#' || C == u'@';
  });
}

bool IsTimeOfDay(int Hours, int Minutes)
{
  return Hours >= 0 && Hours <= 23 && Minutes >= 0 && Minutes <= 59;
}

// Both parsers' common ending: the fields every line form carries. A line
// from the network is checked first: a time of day such as 9961Z, a
// frequency outside every band of the band plan or a spotter that is no call
// make no spot.
bool FillParsedSpot(TSpot& Spot, const QString& Spotter, double KHz, const QString& DXCall, const QString& Comment,
                    int Hours, int Minutes)
{
  if (!IsTimeOfDay(Hours, Minutes) || !IsSpotterCall(Spotter) || !KHzToSpotFreq(KHz, Spot.Freq)) {
    return false;
  }
  Spot.SetDXCall(DXCall);
  if (!IsInBandPlan(Spot.Freq) && !IsSkimmerStatusQuery(Spot)) {
    return false;
  }
  Spot.SetSpotterCall(Spotter);
  Spot.SetInfo(Comment.trimmed());
  Spot.DateTimeSpot = SpotTimeToDateTime(Hours, Minutes);
  return true;
}

// The first mode of the mode table, in table order, whose name begins the
// upper-cased comment; empty when none does.
QString ModeFromComment(const QString& Comment)
{
  const QString upper = Comment.toUpper();
  QStringList modes;
  FillModeList(modes, true);
  for (const QString& mode : modes) {
    if (!mode.isEmpty() && upper.startsWith(mode)) {
      return mode;
    }
  }
  return QString();
}

QString SpotMode(const TSpot& Spot, double FreqMHz, const QStringList& ContestModes)
{
  QString mode = ModeFromComment(Spot.GetInfo());
  if (mode.isEmpty()) {
    quint32 radioMode = 0;
    GetModeDataFromFreq(mode, radioMode, ContestModes.isEmpty() ? nullptr : &ContestModes, FreqMHz);
  }
  return mode;
}

QString CountryMainPrefix(const QString& Call)
{
  TCountryData data;
  GetCountryDataForCall(Call.toUpper(), LocalDayNumber(), data);
  return data.MainPref;
}

}  // namespace

bool IsSkimmerStatusQuery(const TSpot& Spot)
{
  constexpr quint64 StatusQueryMinFreqHz = 455000000;
  return Spot.Freq > StatusQueryMinFreqHz && Spot.GetDXCall() == QLatin1String("XX9XXX");
}

void SetSpotContestModesHook(std::function<QStringList()> Hook)
{
  std::lock_guard lock(ContestHookLock);
  ContestModesHook = std::move(Hook);
}

void SetIOTAFromComment(TSpot& Spot)
{
  QString reference;
  ExtractIOTAReference(Spot.GetInfo(), reference);
  Spot.SetIOTA(reference);
}

bool ParseDXSpotLine(const QString& Line, TSpot& Spot)
{
  return ParseDXSpotLine(Line, Spot, CompleteWithContestHook);
}

bool ParseDXSpotLine(const QString& Line, TSpot& Spot, const TCompleteSpot& Complete)
{
  Spot.ClearData();
  QString spotter, dxCall, comment;
  double kHz = 0;
  qint32 hours = 0, minutes = 0;
  const bool matched =
      ScanStringQZ(Line, LiveLineMask, {&spotter, &kHz, &dxCall, &comment, &hours, &minutes}, soStoreStars) > 0 &&
      FillParsedSpot(Spot, spotter, kHz, dxCall, comment, hours, minutes);
  if (!matched) {
    Spot.ClearData();
    return false;
  }
  Complete(Spot, false);
  SetIOTAFromComment(Spot);
  return true;
}

bool ParseShowDXLine(const QString& Line, TSpot& Spot)
{
  return ParseShowDXLine(Line, Spot, CompleteWithContestHook);
}

bool ParseShowDXLine(const QString& Line, TSpot& Spot, const TCompleteSpot& Complete)
{
  Spot.ClearData();
  QString dxCall, month, comment, spotter;
  double kHz = 0;
  qint32 day = 0, year = 0, hours = 0, minutes = 0;
  const bool matched =
      ScanStringQZ(Line, ListingLineMask, {&kHz, &dxCall, &day, &month, &year, &hours, &minutes, &comment, &spotter},
                   soStoreStars) > 0 &&
      FillParsedSpot(Spot, spotter, kHz, dxCall, comment, hours, minutes);
  if (!matched) {
    Spot.ClearData();
    return false;
  }
  Complete(Spot, true);
  SetIOTAFromComment(Spot);
  return true;
}

double SpotTimeToDateTime(int Hours, int Minutes)
{
  return SpotTimeToDateTime(Hours, Minutes, NowSerial());
}

double SpotTimeToDateTime(int Hours, int Minutes, double Now)
{
  const double time = Hours / 24.0 + Minutes / 1440.0;
  const double today = std::trunc(Now);
  return time - (Now - today) > FutureSpotTolerance ? today - 1 + time : today + time;
}

void CompleteParsedSpot(TSpot& Spot, bool FromListing)
{
  CompleteWithContestHook(Spot, FromListing);
}

void CompleteParsedSpot(TSpot& Spot, bool FromListing, const QStringList& ContestModes)
{
  const double freqMHz = double(Spot.Freq) / 1000000.0;
  const QString bandADIF = GetBandADIFFromFreq(freqMHz);
  Spot.SetBandADIF(bandADIF);
  Spot.SetMode(SpotMode(Spot, freqMHz, ContestModes));
  Spot.SetCountry(CountryMainPrefix(Spot.GetDXCall()));
  const double now = NowSerial();
  if (FromListing) {
    Spot.DateTimeSpot = std::min(Spot.DateTimeSpot, now);
    Spot.DateTimeOfGet = Spot.DateTimeSpot;
  } else {
    Spot.DateTimeOfGet = now;
  }
  Spot.BandName = bandADIF.isEmpty() ? 0 : GetBandFromBandADIF(bandADIF);
}
