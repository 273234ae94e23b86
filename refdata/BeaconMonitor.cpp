/*
 * Works out from the clock which beacon is sending on a band, and where it stands. Each beacon has
 * a ten-second slot in a three-minute cycle; ActiveBeaconSlot takes the 14 MHz slot and shifts it
 * back by the band's lag. The table's order is the sending order, so its rows must not be
 * rearranged.
 */
#include "refdata/BeaconMonitor.h"

const std::array<TBeaconPlace, 18> BeaconPlaces = {{
    {"United Nations", "New York City", "FN30AS"},
    {"Canada", "Eureka, Nunavut", "EQ79AX"},
    {"United States", "Mt. Umunhum", "CM97BD"},
    {"Hawaii", "Maui", "BL10TS"},
    {"New Zealand", "Masterton", "RE78TW"},
    {"Australia", "Rolystone", "OF87AV"},
    {"Japan", "Mt. Asama", "PM84JK"},
    {"Russia", "Novosibirsk", "NO14KX"},
    {"Hong Kong", "Hong Kong", "OL72BG"},
    {"Sri Lanka", "Colombo", "NJ06CC"},
    {"South Africa", "Pretoria", "KG44DC"},
    {"Kenya", "Kariobangi", "KI88KS"},
    {"Israel", "Tel Aviv", "KM72JB"},
    {"Finland", "Lohja", "KP20"},
    {"Madeira", "Santo da Serra", "IM12OR"},
    {"Argentina", "Buenos Aires", "GF05TJ"},
    {"Peru", "Lima", "FH17MW"},
    {"Venezuela", "Caracas", "FK60NJ"},
}};

TBeaconBand BeaconBand(const QString& Band)
{
  if (Band == QLatin1String("18M")) {
    return {18110000, 18, 2};
  }
  if (Band == QLatin1String("15M")) {
    return {21150000, 15, 3};
  }
  if (Band == QLatin1String("12M")) {
    return {24930000, 12, 4};
  }
  if (Band == QLatin1String("10M")) {
    return {28200000, 10, 5};
  }
  return {14100000, 20, 1};
}

int Beacon14Slot(int Minute, int Second)
{
  // Minute 4, second 25 is 85 seconds into the cycle: 85 / 10 + 1 = slot 9.
  return ((Minute % 3) * 60 + Second) / 10 + 1;
}

int ActiveBeaconSlot(const QString& Band, int Minute, int Second)
{
  const int s = Beacon14Slot(Minute, Second);
  // Each band up lags one slot behind the band below it.
  const int lag = BeaconBand(Band).ShapeIndex - 1;
  // On 15M the lag is 2: slot 9 becomes 7, and slot 1 wraps to 17.
  return s > lag ? s - lag : s + 18 - lag;
}

int BandShapeIndex(const QString& Band)
{
  return BeaconBand(Band).ShapeIndex;
}

TCoordinate BeaconPosition(int Slot)
{
  TCoordinate position;
  // A slot outside 1 .. 18 makes at() throw std::out_of_range.
  LocatorToLatLon(QString::fromLatin1(BeaconPlaces.at(size_t(Slot - 1)).Locator), position.Lat, position.Lon, true);
  return position;
}
