/*
 * Works out which reported frequency is receive and which is transmit, converts between radio and
 * shown frequency, and picks the parameter a new frequency is set through. A reading goes through
 * ChooseReadFrequencies first and ShownFreqFromRadio after it; a command needs RadioFreqFromShown
 * for the value and SetFreqParam for the target. Both conversions share SidebandShift, which keeps
 * them each other's inverse. The functions hold no state of their own.
 */
#include "station/TrxFreq.h"

#include <initializer_list>

namespace {

// The carrier and digital offset as one signed shift from radio to shown
// frequency (before the transverter offset).
qint64 SidebandShift(const TFreqConversion& Conversion)
{
  // Both parts are widened to signed 64 bits because the shift can be negative: carrier 1500 and
  // no offset give +1500 in the upper sideband and -1500 in the lower.
  const qint64 carrier = Conversion.CarrierFreq;
  const qint64 offset = Conversion.Digital ? Conversion.DigitalFreqOffset : 0;
  return Conversion.LowerSideband ? offset - carrier : carrier - offset;
}

bool OneOf(quint32 Word, std::initializer_list<quint32> Words)
{
  for (quint32 word : Words) {
    if (Word == word) {
      return true;
    }
  }
  return false;
}

}  // namespace

quint64 ShownFreqFromRadio(const TFreqConversion& Conversion, quint64 R)
{
  if (R < Conversion.CarrierFreq || (Conversion.DigitalFreqOffset >= 0 && R < quint64(Conversion.DigitalFreqOffset))) {
    return 0;
  }
  // With carrier 1500, 14074000 shows as 14075500 in the upper sideband; a transverter of 116000
  // kHz then adds 116000000.
  const qint64 shown = qint64(R) + SidebandShift(Conversion);
  // A negative digital offset in a lower sideband can still pass zero.
  if (shown < 0) {
    return 0;
  }
  return quint64(shown) + quint64(Conversion.TransverterKHz) * 1000;
}

bool RadioFreqFromShown(const TFreqConversion& Conversion, quint64 F, quint64& R)
{
  // Undoes the steps of ShownFreqFromRadio with the same signed shift: 14075500 goes back to
  // 14074000 for an upper-sideband carrier of 1500.
  const qint64 radio = qint64(F) - qint64(Conversion.TransverterKHz) * 1000 - SidebandShift(Conversion);
  if (radio < 0) {
    return false;
  }
  R = quint64(radio);
  return true;
}

void ChooseReadFrequencies(const TReadFreqState& State, quint64 inFreq, quint64 inFreqA, quint64 inFreqB, quint64& Rx,
                           quint64& Tx)
{
  const quint32 vfo = State.Vfo;
  if (State.UsedFREQ == ParamBit(pmFreqA) || State.UsedFREQ == ParamBit(pmFreqB)) {
    Rx = Tx = State.UsedFREQ == ParamBit(pmFreqA) ? inFreqA : inFreqB;
  } else if (State.SplitOn == ParamBit(pmSplitOff)) {
    if (State.FreqAReadable && OneOf(vfo, {ParamBit(pmVfoA), ParamBit(pmVfoAA)})) {
      Rx = inFreqA;
    } else if (State.FreqBReadable && OneOf(vfo, {ParamBit(pmVfoB), ParamBit(pmVfoBB)})) {
      Rx = inFreqB;
    } else if (State.FreqReadable) {
      Rx = inFreq;
    } else if (State.FreqAReadable) {
      Rx = inFreqA;
    } else {
      // No usable readable flag is left here, so the first value that is not 0 wins.
      Rx = inFreq != 0 ? inFreq : (inFreqA != 0 ? inFreqA : inFreqB);
    }
    Tx = Rx;
  } else {
    // Split on or unknown: the VFO word tells which VFO receives and which sends.
    const auto pick = [&](bool A, bool B) {
      if (State.FreqAReadable && A) {
        return inFreqA;
      }
      if (State.FreqBReadable && B) {
        return inFreqB;
      }
      if (State.FreqReadable) {
        return inFreq;
      }
      return State.FreqAReadable ? inFreqA : quint64(0);
    };
    // An unknown VFO word counts as receiving on A and, below, sending on B. The word pmVfoAB
    // gives the same pair, pmVfoBA the reverse.
    Rx = pick(OneOf(vfo, {ParamBit(pmVfoA), ParamBit(pmVfoAB), StateUnknown}),
              OneOf(vfo, {ParamBit(pmVfoB), ParamBit(pmVfoBA)}));
    Tx = pick(OneOf(vfo, {ParamBit(pmVfoA), ParamBit(pmVfoBA)}),
              OneOf(vfo, {ParamBit(pmVfoB), ParamBit(pmVfoAB), StateUnknown}));
    if (State.RitOn) {
      Rx = quint64(qint64(Rx) + State.RitOffset);
    }
    if (State.XitOn) {
      Tx = quint64(qint64(Tx) + State.XitOffset);
    }
  }
}

TRigParam SetFreqParam(const TSetFreqState& State, bool IsRx)
{
  if (State.UsedFREQ == ParamBit(pmFreqA)) {
    return pmFreqA;
  }
  if (State.UsedFREQ == ParamBit(pmFreqB)) {
    return pmFreqB;
  }
  const quint32 vfo = State.Vfo;
  bool vfoA = false;
  bool vfoB = false;
  // Must pair VFOs as ChooseReadFrequencies does, or a command would change a different VFO from
  // the one read.
  if (IsRx || State.SplitOn == ParamBit(pmSplitOff)) {
    vfoA = OneOf(vfo, {StateUnknown, ParamBit(pmVfoAA), ParamBit(pmVfoAB), ParamBit(pmVfoA)});
    vfoB = OneOf(vfo, {ParamBit(pmVfoBA), ParamBit(pmVfoBB), ParamBit(pmVfoB)});
  } else {
    vfoA = OneOf(vfo, {ParamBit(pmVfoA), ParamBit(pmVfoBA)});
    vfoB = OneOf(vfo, {StateUnknown, ParamBit(pmVfoAB), ParamBit(pmVfoB)});
  }
  // A VFO that cannot be written directly falls through to pmFreq.
  if (State.FreqAWriteable && vfoA) {
    return pmFreqA;
  }
  if (State.FreqBWriteable && vfoB) {
    return pmFreqB;
  }
  return pmFreq;
}
