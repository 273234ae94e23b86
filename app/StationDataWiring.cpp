#include "app/StationDataWiring.h"

#include "Utils/NeighbourServices.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"

void RegisterStationDataServices()
{
  TRefDataServices& services = RefDataServices();
  services.IsValidLocator = [](const QString& Locator) { return IsValidLocator(Locator); };
  // A home locator stands for the centre of its square, as beam and
  // distance take it.
  services.LocatorToLatLon = [](const QString& Locator, double& Lat, double& Lon) {
    return LocatorToLatLon(Locator, Lat, Lon, true);
  };
  services.LatLonToLocator6 = [](double Lat, double Lon) {
    QString locator;
    LatLonToLocator(6, locator, Lat, Lon);
    return locator;
  };
  services.DegMinSecTextToDegrees = [](const QString& Deg, const QString& Min, const QString& Sec, double& Degrees,
                                       bool IsLongitude) {
    return DegMinSecTextToDegrees(Deg, Min, Sec, Degrees, IsLongitude);
  };
  services.CountryForCall = [](const QString& Call, TCallCountry& Country) {
    TCountryData data;
    GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), data);
    Country.MainPref = data.MainPref;
    Country.ADIFCode = data.ADIFCode;
    Country.UTC = data.UTC;
    return !data.MainPref.isEmpty();
  };
}
