/*
 * Turns the host's C calls into calls on the one rule object that PluginRules() returns: arguments
 * become QStrings, and results go back as host strings through Put. The host's callback table is
 * copied in by InitZelqoFunctions; until then country lookups yield an empty country, and locator
 * and distance helpers yield false or 0. SetContestData refills the station data that the rules
 * read through Station(), so it has to run before scoring gives meaningful points. The call data
 * file is read once, while the library loads.
 */
#include "plugins/frame/PluginFrame.h"

#include "contest/PluginString.h"
#include "plugins/frame/WPXPrefix.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dlfcn.h>

namespace {

// Zeroed, so a callback that was never supplied is null. The helpers test both GHostSet and the
// single pointer before calling.
THostFunctions GHost{};
bool GHostSet = false;
TStationData GStation;
TIniSection GCallData;

QByteArray ReadFileBytes(const QString& Path)
{
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return file.readAll();
}

// Our own folder: the call data file lies beside the library.
QString PluginFolder()
{
  Dl_info info{};
  // The address of a function in this library makes dladdr report this library's path and not the
  // host program's. On failure the folder is empty, and the data file name is then looked up
  // relative to the working directory.
  if (dladdr(reinterpret_cast<void*>(&ReadFileBytes), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Reads the call data file when the library loads and forgets the state
// when it unloads; defined after the state it fills.
struct TLibraryLifetime {
  TLibraryLifetime()
  {
    const QString name = PluginRules().CallDataFileName();
    if (!name.isEmpty()) {
      // Only entries before the first section header are kept; anything below a header in the call
      // data file is ignored.
      GCallData = ParsePluginIni(ReadFileBytes(QDir(PluginFolder()).filePath(name))).value(QString());
    }
  }
  ~TLibraryLifetime()
  {
    GCallData.clear();
    GStation = TStationData();
  }
};
// Objects of one source file are constructed in order and destroyed in reverse. Standing below
// GCallData and GStation, this one fills them after their construction and clears them before
// their destruction.
const TLibraryLifetime LibraryLifetime;

void ReadStation(const QString& DataFolder, const QString& CfgName)
{
  // DataFolder is joined as it stands, so it must end with a separator. A missing file gives an
  // empty setup and therefore empty station fields.
  const QString path = DataFolder + QStringLiteral("Contests/") + CfgName + QStringLiteral("/Contest.ini");
  const TIniSection setup = ParsePluginIni(ReadFileBytes(path)).value(QStringLiteral("StationSetup"));
  const QStringList keys = PluginRules().StationKeys();
  // A key the rules don't list in StationKeys() reads as empty even when the file has it. Since
  // each field is assigned anew, nothing of the previous contest remains.
  auto read = [&](const QString& Key) { return keys.contains(Key) ? setup.value(Key) : QString(); };
  GStation.Country = read(QStringLiteral("Country"));
  GStation.Continent = read(QStringLiteral("Continent"));
  GStation.State = read(QStringLiteral("State"));
  GStation.County = read(QStringLiteral("County"));
  GStation.WAZ = read(QStringLiteral("WAZ"));
  GStation.ITU = read(QStringLiteral("ITU"));
}

// Days since 30 December 1899 in UTC, so 1 January 1900 would be day 2.
qint32 TodayDayNumber()
{
  return qint32(QDate(1899, 12, 30).daysTo(QDateTime::currentDateTimeUtc().date()));
}

// HomeCall and Country are released too, although CountryOfCallBy doesn't read them; the host may
// have filled them.
void FreeCountryStrings(TCountryData_& Data)
{
  for (TWideStr* field : {&Data.MainPref, &Data.Prefix, &Data.HomeCall, &Data.Country, &Data.Continent, &Data.State}) {
    WideStrAssign(field, nullptr);
  }
}

}  // namespace

// ---- Helpers

const TStationData& Station()
{
  return GStation;
}

namespace {

using THostCountryProc = void (*)(TCountryData_* Data, const char16_t* Call, std::int32_t Date);

// Does the work for both country lists; only the callback differs. Without a host the result keeps
// an empty MainPref, which the rules take as an unknown country.
TCallCountry CountryOfCallBy(THostCountryProc GetCountryData, const QString& Call)
{
  TCallCountry result;
  if (!GHostSet || GetCountryData == nullptr) {
    return result;
  }
  TCountryData_ data{};
  GetCountryData(&data, TWideArg(Call), TodayDayNumber());
  result.MainPref = FromWideStr(data.MainPref);
  result.Prefix = FromWideStr(data.Prefix);
  result.Continent = FromWideStr(data.Continent);
  result.State = FromWideStr(data.State);
  result.WAZ = data.WAZ;
  result.ITU = data.ITU;
  // The host leaves the area to us.
  result.Area = CallAreaDigit(Call);
  // Has to follow the conversions above, which still read these strings.
  FreeCountryStrings(data);
  return result;
}

}  // namespace

TCallCountry CountryOfCall(const QString& Call)
{
  return CountryOfCallBy(GHost.HostGetCountryData, Call);
}

TCallCountry WAECountryOfCall(const QString& Call)
{
  return CountryOfCallBy(GHost.HostGetWAECountryData, Call);
}

bool HostValidLocator(const QString& Locator)
{
  return GHostSet && GHost.HostIsValidLocator != nullptr && GHost.HostIsValidLocator(TWideArg(Locator)) != 0;
}

// The outputs are zeroed first, so they hold defined values even when no host is there to fill
// them.
bool HostLocatorCentre(const QString& Locator, double& Lat, double& Lon)
{
  Lat = 0;
  Lon = 0;
  return GHostSet && GHost.HostLocatorToLatLon != nullptr &&
         GHost.HostLocatorToLatLon(TWideArg(Locator), &Lat, &Lon, 1) != 0;
}

double HostDistance(double Lat1, double Lon1, double Lat2, double Lon2)
{
  return GHostSet && GHost.HostGetDistance != nullptr ? GHost.HostGetDistance(Lat1, Lon1, Lat2, Lon2) : 0;
}

TContestEdition::TContestEdition(QString Name, QStringList Bands, QStringList Modes, QStringList HomeSet)
    : FName(std::move(Name)), FBands(std::move(Bands)), FModes(std::move(Modes)), FHomeSet(std::move(HomeSet))
{
}

// Evaluated afresh on each call, so it follows a change of station data. It needs "Country" among
// the rules' StationKeys(); otherwise the station's country is empty and matches no listed prefix.
bool TContestEdition::HomeStation() const
{
  return FHomeSet.contains(Station().Country);
}

QStringList HFBands()
{
  return {QStringLiteral("10M"), QStringLiteral("15M"), QStringLiteral("20M"),
          QStringLiteral("40M"), QStringLiteral("80M"), QStringLiteral("160M")};
}

// Relies on HFBands() listing 160M last: the first five entries are kept.
QStringList HFBandsWithout160()
{
  return HFBands().mid(0, 5);
}

QString ZoneText(int Zone, bool TwoDigits)
{
  return TwoDigits ? QStringLiteral("%1").arg(Zone, 2, 10, QLatin1Char('0')) : QString::number(Zone);
}

namespace {

// Accepts ASCII digits only and refuses an empty text, signs and inner blanks.
bool IsDigits(const QString& Text)
{
  return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

}  // namespace

int ReceivedZoneNumber(const QString& Received, int Last)
{
  const QString zone = Received.section(QLatin1Char('\n'), 0, 0).trimmed();
  // The digit test comes first because toInt alone would accept a sign, as in "+5". A number too
  // large for int converts to 0 and so falls out of the range below. With Last 40, "05" gives 5
  // and "41" gives 0.
  const int number = IsDigits(zone) ? zone.toInt() : 0;
  return number >= 1 && number <= Last ? number : 0;
}

int ZoneVerdict(const QString& Received, int Last)
{
  return Received.trimmed().isEmpty() || ReceivedZoneNumber(Received, Last) > 0 ? 0 : 1;
}

// The text is never converted, so a serial number of any length passes; "12a" is refused.
int SerialVerdict(const QString& Received)
{
  const QString serial = Received.trimmed();
  return serial.isEmpty() || IsDigits(serial) ? 0 : 1;
}

QString CallData(const QString& Call)
{
  return GCallData.value(Call);
}

QStringList ZoneList()
{
  QStringList zones;
  for (int zone = 1; zone <= 40; ++zone) {
    zones << ZoneText(zone, true);
  }
  return zones;
}

QString JoinLines(const QStringList& Lines)
{
  return Lines.join(QLatin1Char('\n'));
}

// Trimming each line also removes the CR of CRLF files. A header that appears again continues its
// earlier section, because entries are stored by section name.
QHash<QString, TIniSection> ParsePluginIni(const QByteArray& Bytes)
{
  QHash<QString, TIniSection> sections;
  QString section;
  for (const QByteArray& rawLine : Bytes.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Lines without "=" or with nothing before it are dropped. Only the first "=" separates, so
    // "A=B=C" stores "B=C" under "A".
    if (equals > 0) {
      sections[section].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
  }
  return sections;
}

// ---- Exports

namespace {

void Put(TWideStr* Target, const QString& Text)
{
  WideStrAssign(Target, ToWideStr(Text));
}

}  // namespace

std::int32_t ZelqoPluginAbiVersion()
{
  return ZelqoPluginAbi;
}

// The table is copied, so the host's own need not outlive the call. A null table leaves the
// current state untouched.
void InitZelqoFunctions(const THostFunctions* Table)
{
  if (Table != nullptr) {
    GHost = *Table;
    GHostSet = true;
  }
}

void SetContestData(const char16_t* DataFolder, const char16_t* ContestCfgName, const char16_t* UserExchange)
{
  // Station data come first, so that a module's SetUserExchange already sees the new station.
  ReadStation(FromWideStr(DataFolder), FromWideStr(ContestCfgName));
  PluginRules().SetUserExchange(FromWideStr(UserExchange));
}

void ContestName(TWideStr* Name)
{
  Put(Name, PluginRules().ContestName());
}

void GetBandsName(TWideStr* List)
{
  Put(List, JoinLines(PluginRules().Bands()));
}

void GetModesName(TWideStr* List)
{
  Put(List, JoinLines(PluginRules().Modes()));
}

void GetLabelsCaption(TWideStr* Sent, TWideStr* Received1, TWideStr* Received2)
{
  // value() returns an empty text past the end, so a module may supply fewer than three captions.
  const QStringList labels = PluginRules().Labels();
  Put(Sent, labels.value(0));
  Put(Received1, labels.value(1));
  Put(Received2, labels.value(2));
}

std::int32_t GetMultsCount()
{
  return PluginRules().MultsCount();
}

std::int32_t GetMultsName(std::int32_t Index, TWideStr* Name)
{
  QString name;
  const int type = PluginRules().MultName(Index, name);
  Put(Name, name);
  return type;
}

void GetMultsList(TWideStr* List, std::int32_t Index)
{
  Put(List, JoinLines(PluginRules().MultsList(Index)));
}

void GetSendNr(TWideStr* Template, const char16_t* Call, const char16_t* Band, const char16_t* Mode)
{
  Put(Template, PluginRules().SendNr(FromWideStr(Call), FromWideStr(Band), FromWideStr(Mode)));
}

std::int32_t GetFrom_Call(const char16_t* Call, const char16_t* Band, const char16_t* Mode, TWideStr* ReceivedTemplate,
                          TWideStr* MultInfo)
{
  // Both texts start empty and are written back in any case. A rule that returns early, for
  // instance on an unknown country, thus clears the host's texts instead of leaving those of the
  // previous call.
  QString received;
  QString mults;
  const int points = PluginRules().FromCall(FromWideStr(Call), FromWideStr(Band), FromWideStr(Mode), received, mults);
  Put(ReceivedTemplate, received);
  Put(MultInfo, mults);
  return points;
}

std::int32_t GetFrom_Call_Nr(const char16_t* Call, const char16_t* Received, const char16_t* Band, const char16_t* Mode,
                             TWideStr* MultInfo)
{
  QString mults;
  const int points =
      PluginRules().FromCallNr(FromWideStr(Call), FromWideStr(Received), FromWideStr(Band), FromWideStr(Mode), mults);
  Put(MultInfo, mults);
  return points;
}

std::int32_t CheckNr(const char16_t* Call, const char16_t* Received1, const char16_t* Received2)
{
  return PluginRules().Check(FromWideStr(Call), FromWideStr(Received1), FromWideStr(Received2));
}
