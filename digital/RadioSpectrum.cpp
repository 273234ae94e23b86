/*
 * Maps one radio's spectrum settings to and from the view store through two parallel tables, one
 * of keys and one of fields, and computes the scale's starting frequency.
 */
#include "digital/RadioSpectrum.h"

#include "Utils/IniFile.h"

namespace {

// The keys in the order of the settings record.
const char* const Keys[] = {"SoundCard",  "AudioChanal",      "FFTAmplitude",
                            "MarkerFreq", "SpectrumBaseFreq", "SpectrumWidth"};

// Index must be 0 to 5, and the order must match Keys, because position alone pairs a key with its
// field.
int* Fields(TRadioSpectrumSettings& S, int Index)
{
  int* const fields[] = {&S.SoundCard,  &S.AudioChanal,      &S.FFTAmplitude,
                         &S.MarkerFreq, &S.SpectrumBaseFreq, &S.SpectrumWidth};
  return fields[Index];
}

}  // namespace

QString RadioSpectrumSection(int Radio)
{
  // Anything but 2 counts as radio 1, so 0 reads RadioSpectrumRadio1.
  return QStringLiteral("RadioSpectrumRadio") + QString::number(Radio == 2 ? 2 : 1);
}

TRadioSpectrumSettings ReadRadioSpectrumSettings(const TQZIniFile* View, int Radio)
{
  TRadioSpectrumSettings settings;
  if (View == nullptr) {
    return settings;
  }
  const QString section = RadioSpectrumSection(Radio);
  for (int i = 0; i < 6; ++i) {
    int* field = Fields(settings, i);
    *field = View->ReadInteger(section, QLatin1String(Keys[i]), *field);
  }
  return settings;
}

void WriteRadioSpectrumSettings(TQZIniFile& View, int Radio, const TRadioSpectrumSettings& Settings)
{
  TRadioSpectrumSettings copy = Settings;
  const QString section = RadioSpectrumSection(Radio);
  for (int i = 0; i < 6; ++i) {
    View.WriteInteger(section, QLatin1String(Keys[i]), *Fields(copy, i));
  }
}

quint64 SpectrumDialFreq(quint64 FreqRx, quint32 Carrier, bool LSB, bool NoShow)
{
  if (NoShow) {
    return 0;
  }
  // A carrier of 1500 on 14070000 gives 14071500 for LSB, else 14068500.
  return LSB ? FreqRx + Carrier : FreqRx - Carrier;
}
