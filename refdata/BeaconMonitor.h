#pragma once
// The schedule and places of the beacon monitor: which of the 18 beacons of
// the International Beacon Project sends on a band at a given minute and
// second, the band's frequency, button tag and shape index, and each slot's
// country, place and locator (the calls are NCDXFBeacons.h's). Pure
// functions and constant data; any thread.

#include "refdata/Locator.h"

#include <QString>

#include <array>

struct TBeaconPlace {
  const char* Country;
  const char* Place;
  const char* Locator;
};

// Slot i (0-based) of the table: the beacon that sends first in a cycle.
extern const std::array<TBeaconPlace, 18> BeaconPlaces;

// The band's beacon frequency, its button tag and shape index; any text
// other than "18M", "15M", "12M", "10M" is the 14 MHz band.
struct TBeaconBand {
  quint64 FreqHz;
  int ButtonTag;
  int ShapeIndex;
};
TBeaconBand BeaconBand(const QString& Band);

// The slot (1 .. 18) sending on 14 MHz at the minute and second.
int Beacon14Slot(int Minute, int Second);
// The slot (1 .. 18) sending on Band at the minute and second.
int ActiveBeaconSlot(const QString& Band, int Minute, int Second);
// The shape index (1 .. 5) of a band text.
int BandShapeIndex(const QString& Band);

// The position of slot (1 .. 18): its locator, padded to the square's centre.
TCoordinate BeaconPosition(int Slot);
