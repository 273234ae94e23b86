#pragma once
// What the radio spectrum window keeps per radio (view settings section
// "RadioSpectrumRadio" + 1 or 2) and the radio frequency its scale starts
// from. Pure values; any thread.

#include <QString>

class TQZIniFile;

struct TRadioSpectrumSettings {
  int SoundCard = 0;         // input device index
  int AudioChanal = 0;       // 0 mono, 1 left, 2 right
  int FFTAmplitude = 0;      // 0 squared, 1 logarithmic, 2 maximum signal
  int MarkerFreq = 1000;     // Hz, 250..2500
  int SpectrumBaseFreq = 0;  // Hz, 0..400
  int SpectrumWidth = 3000;  // Hz, 500..3000
};

QString RadioSpectrumSection(int Radio);
// Missing keys, and a missing store, give the defaults.
TRadioSpectrumSettings ReadRadioSpectrumSettings(const TQZIniFile* View, int Radio);
void WriteRadioSpectrumSettings(TQZIniFile& View, int Radio, const TRadioSpectrumSettings& Settings);

// The dial frequency of the scale: 0 when the radio frequency is not shown,
// else the receive frequency plus the carrier on lower sideband, minus it
// otherwise.
quint64 SpectrumDialFreq(quint64 FreqRx, quint32 Carrier, bool LSB, bool NoShow);
