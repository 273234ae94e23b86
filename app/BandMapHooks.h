#pragma once
// The four band maps wired into Zelqo3: they open by name from the window
// menu ("BandMap", "BandMap2", "HorizontalBandMap", "HorizontalBandMap2"),
// follow the radio pair's reports, tune the radios and put clicked spots into the QSO entry.
// Zelqo3 calls RegisterBandMapHooks once after RegisterSpotHooks. Main
// thread only.

#include <QtGlobal>

class TTrxData;

void RegisterBandMapHooks();

// The radio hooks of the main form's radio handler: radio NumberRadio
// reported a frequency or split change, or a band change.
void BandMapsCatProc(int NumberRadio, TTrxData* Sender, quint32 ChangedData);
void BandMapsBandChange(int NumberRadio);
