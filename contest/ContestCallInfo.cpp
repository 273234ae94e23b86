#include "contest/ContestCallInfo.h"

#include "Utils/GlobalVariable.h"
#include "logstore/DataBaseModule.h"
#include "platform/DateTime.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "refdata/SunRiseSet.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

QString ServicesText(const TCallServices& Services)
{
  QStringList names;
  for (const auto& [used, name] :
       {std::pair{Services.LoTW, "LoTW"}, std::pair{Services.EQSL, "eQSL"}, std::pair{Services.Hamlog, "Hamlog"}}) {
    if (used) {
      names << QLatin1String(name);
    }
  }
  return names.isEmpty() ? QString() : QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString SunText(double Lat, double Lon, int LocalOffsetHours, const QDate& Date)
{
  TSunRiseSetResult sun;
  CalcSunRiseSet(int(std::lround(Lat)), int(std::lround(Lon)), -LocalOffsetHours, sun, Date);
  if (sun.State == srsDownAllDay) {
    return QStringLiteral("Sun down all day");
  }
  if (sun.State == srsUpAllDay) {
    return QStringLiteral("Sun up all day");
  }
  const QString format = QLocale().timeFormat(QLocale::ShortFormat);
  return sun.Sunrise.toString(format) + QLatin1Char('-') + sun.Sunset.toString(format);
}

QString LocalTimeText(const QDateTime& Time)
{
  return QStringLiteral(", ") + Time.time().toString(QLocale().timeFormat(QLocale::ShortFormat)) +
         QStringLiteral(" Loc.time");
}

}  // namespace

TCallServices CallServicesOf(const QString& Call)
{
  TCallServices services;
  if (TDataBaseModule* module = DataBaseModule()) {
    module->IsUserOf(Call, services.LoTW, services.EQSL, services.Hamlog);
  }
  return services;
}

TContestInfoSources StationInfoSources()
{
  TContestInfoSources sources;
  sources.MyLat = MyData.HomeCoordinate.Lat;
  sources.MyLon = MyData.HomeCoordinate.Lon;
  sources.MyPositionKnown = MyData.HomeCoordinateKnown();
  sources.LocalOffsetHours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
  return sources;
}

TContestCallInfo ContestCallInfo(const QString& Call, const TCallServices& Services, const TContestInfoSources& Sources,
                                 const QDateTime& NowUTC)
{
  TContestCallInfo info;
  const QString services = ServicesText(Services);
  TCountryData data;
  GetCountryDataForCall(Call, qint32(std::floor(DateTimeToSerial(NowUTC))), data);
  if (data.MainPref.isEmpty()) {
    info.Info = services;
    // Without a country the station's time is guessed from its longitude.
    info.SunsetSunRise = LocalTimeText(NowUTC.addSecs(qint64(std::trunc(data.Lon / 15)) * 3600));
    return info;
  }
  info.Info = QStringLiteral("%1: %2 (%3) WAZ:%4/ITU:%5")
                  .arg(data.MainPref, data.Country, data.Continent)
                  .arg(data.WAZ)
                  .arg(data.ITU) +
              services;
  if (Sources.MyPositionKnown) {
    const long azimuth = std::lround(GetAzimuth(Sources.MyLat, Sources.MyLon, data.Lat, data.Lon));
    const long distance = std::lround(GetDistance(Sources.MyLat, Sources.MyLon, data.Lat, data.Lon));
    info.AzDist = QStringLiteral("%1°/%2°, %3 km.").arg(azimuth).arg((azimuth + 180) % 360).arg(distance);
  }
  info.LatLon = LatLonText(data.Lat, data.Lon);
  info.SunsetSunRise = SunText(data.Lat, data.Lon, Sources.LocalOffsetHours, NowUTC.date()) +
                       LocalTimeText(NowUTC.addSecs(qint64(-data.UTC * 3600)));
  return info;
}

// ---- TContestInfoRunner

TContestInfoRunner::TContestInfoRunner(QObject* Context, TWork Work, TShow Show)
    : FContext(Context), FWork(std::move(Work)), FShow(std::move(Show))
{
}

TContestInfoRunner::~TContestInfoRunner()
{
  StopContestInfoThread();
}

void TContestInfoRunner::StartContestInfoThread(const QString& Call)
{
  if (Running()) {
    FPendingCall = Call;
    FStop->store(true);
    return;
  }
  Start(Call);
}

void TContestInfoRunner::Start(const QString& Call)
{
  FStop = std::make_shared<std::atomic<bool>>(false);
  FWorker = std::thread([this, Call, stop = FStop, context = FContext, work = FWork] {
    const TContestCallInfo info = work(Call);
    // Queued: the thread never waits for the main thread.
    QMetaObject::invokeMethod(
        context.data(),
        [this, Call, info, stop, context] {
          if (context != nullptr) {
            Finished(Call, info, stop);
          }
        },
        Qt::QueuedConnection);
  });
}

void TContestInfoRunner::Finished(const QString& Call, const TContestCallInfo& Info,
                                  const std::shared_ptr<std::atomic<bool>>& Stop)
{
  // The answer of a thread that StopContestInfoThread already waited for.
  if (Stop != FStop || !FWorker.joinable()) {
    return;
  }
  FWorker.join();
  if (!Stop->load() && FShow) {
    FShow(Call, Info);
  }
  if (!FPendingCall.isEmpty()) {
    const QString next = FPendingCall;
    FPendingCall.clear();
    Start(next);
  }
}

void TContestInfoRunner::StopContestInfoThread()
{
  FPendingCall.clear();
  if (FWorker.joinable()) {
    FStop->store(true);
    FWorker.join();
  }
}
