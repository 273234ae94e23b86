#pragma once
// `TRigParam`, the radio parameters of the rig description files, and their
// bit values. Every radio-state word of the radio pair and of each CAT back
// end holds one such bit (`pmNone`'s bit 0x1 means unknown); the readable and
// writeable parameter sets of a back end are ORs of them. Constants only; any
// thread.

#include <QtGlobal>

enum TRigParam : quint8 {
  pmNone,
  pmFreq,
  pmFreqA,
  pmFreqB,
  pmPitch,
  pmRitOffset,
  pmRit0,
  pmVfoAA,
  pmVfoAB,
  pmVfoBA,
  pmVfoBB,
  pmVfoA,
  pmVfoB,
  pmVfoEqual,
  pmVfoSwap,
  pmSplitOn,
  pmSplitOff,
  pmRitOn,
  pmRitOff,
  pmXitOn,
  pmXitOff,
  pmRx,
  pmTx,
  pmCW_U,
  pmCW_L,
  pmSSB_U,
  pmSSB_L,
  pmDIG_U,
  pmDIG_L,
  pmAM,
  pmFM,
};

// The state-word value of a parameter: the bit 1 shl ord(Param).
constexpr quint32 ParamBit(TRigParam Param)
{
  return quint32(1) << Param;
}

// The value of a state word that nothing is known about.
inline constexpr quint32 StateUnknown = ParamBit(pmNone);
