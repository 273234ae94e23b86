#pragma once
// The reference-data look-ups that the own-station data (MyData) and the
// services of the Utils floor use: locator checks and conversions, degree
// texts, the country of a call, the state and county separator. Handed in
// first at start-up on the main thread, before the settings and the first
// log load the station data.

void RegisterStationDataServices();
