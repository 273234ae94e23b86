#pragma once
// The frequency rules of a radio: which of the reported frequencies are the
// receive and transmit frequency, which parameter a command sets, and the
// conversion between the frequency a radio reports and the frequency the
// logbook shows (transverter offset, audio carrier of a sound-card mode and
// the digital offset of the view, each in the direction of the sideband).
// Reading a radio uses ShownFreqFromRadio; commanding it uses the exact
// inverse, RadioFreqFromShown. Pure; any thread.

#include "station/RigParams.h"

#include <QtGlobal>

struct TFreqConversion {
  quint32 TransverterKHz = 0;
  quint32 CarrierFreq = 0;       // Hz
  qint32 DigitalFreqOffset = 0;  // Hz
  bool Digital = false;          // the digital-mode window or a DIGITAL outside program is in use
  bool LowerSideband = false;    // the radio's mode word is a lower-sideband mode
};

// The shown frequency of radio frequency R (Hz). A radio value below the
// carrier, or below a digital offset that is not negative, shows as 0.
quint64 ShownFreqFromRadio(const TFreqConversion& Conversion, quint64 R);
// The radio frequency of shown frequency F in R; false (R untouched) when
// it would fall below zero, so nothing is sent to the radio.
bool RadioFreqFromShown(const TFreqConversion& Conversion, quint64 F, quint64& R);

// What a radio's state says about which reported frequency is which.
struct TReadFreqState {
  quint32 UsedFREQ = ParamBit(pmFreq);
  quint32 SplitOn = ParamBit(pmSplitOff);
  quint32 Vfo = StateUnknown;
  bool FreqReadable = false;
  bool FreqAReadable = false;
  bool FreqBReadable = false;
  bool RitOn = false;
  bool XitOn = false;
  qint32 RitOffset = 0;
  qint32 XitOffset = 0;
};
// The receive and transmit frequency of a reading, as the radio reports
// them (before ShownFreqFromRadio); RIT and XIT offsets count only in split.
void ChooseReadFrequencies(const TReadFreqState& State, quint64 inFreq, quint64 inFreqA, quint64 inFreqB, quint64& Rx,
                           quint64& Tx);

// What a radio's state says about where a shown frequency goes.
struct TSetFreqState {
  quint32 UsedFREQ = ParamBit(pmFreq);
  quint32 SplitOn = ParamBit(pmSplitOff);
  quint32 Vfo = StateUnknown;
  bool FreqAWriteable = false;
  bool FreqBWriteable = false;
};
// The parameter (pmFreqA, pmFreqB or pmFreq) a receive (IsRx) or transmit
// frequency is set through.
TRigParam SetFreqParam(const TSetFreqState& State, bool IsRx);
