#include "app/StationDataWiring.h"

#include "Utils/NeighbourServices.h"
#include "logstore/StateCounty.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"

namespace {

class TProgramRefData : public TRefDataQuestions {
public:
  bool CountryForCall(const QString& Call, TCallCountry& Country) const override
  {
    TCountryData data;
    GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), data);
    Country.MainPref = data.MainPref;
    Country.ADIFCode = data.ADIFCode;
    Country.UTC = data.UTC;
    return !data.MainPref.isEmpty();
  }

  bool IsValidLocator(const QString& Locator) const override { return ::IsValidLocator(Locator); }

  // A home locator stands for the centre of its square, as beam and
  // distance take it.
  bool LocatorToLatLon(const QString& Locator, double& Lat, double& Lon) const override
  {
    return ::LocatorToLatLon(Locator, Lat, Lon, true);
  }

  QString LatLonToLocator6(double Lat, double Lon) const override
  {
    QString locator;
    LatLonToLocator(6, locator, Lat, Lon);
    return locator;
  }

  bool DegMinSecTextToDegrees(const QString& Deg, const QString& Min, const QString& Sec, double& Degrees,
                              bool IsLongitude) const override
  {
    return ::DegMinSecTextToDegrees(Deg, Min, Sec, Degrees, IsLongitude);
  }

  // State and county separators come from the reference database once it is
  // open.
  QString StateCountySeparator(const QString& MainPref) const override
  {
    QString separator;
    GetStateCountySeparator(MainPref, separator);
    return separator;
  }
};

}  // namespace

void RegisterStationDataServices()
{
  static const TProgramRefData refData;
  SetRefDataQuestions(&refData);
}
