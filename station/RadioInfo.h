#pragma once
// The N1MM-format `<RadioInfo>` message that the main program broadcasts on
// each receive-frequency change of the active radio: the text of the one
// datagram, its values escaped for XML so a station name, call or antenna
// text can never break the element structure. Pure; any thread.

#include <QString>

struct TRadioInfo {
  QString StationName;
  int RadioNr = 1;
  quint64 FreqHz = 0;
  quint64 TxFreqHz = 0;
  QString Mode;
  QString OpCall;
  QString Antenna;
  QString Rotors;
};

// Hz in units of 10 Hz, rounded to the nearest unit, a half to the even one.
quint64 FreqInTensOfHz(quint64 Hz);
// The message text: lines ended by CR LF, element lines indented by five
// blanks, the closing tag without a line end.
QString RadioInfoText(const TRadioInfo& Info);
