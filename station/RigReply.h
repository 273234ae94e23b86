#pragma once
// The serial CAT engine's exchange of one command with a radio: the state a
// radio's replies are read into (`TRigData`), the verdict on the bytes
// received so far, the decoding of a complete reply into the state, the
// read of a reply from the port, and the bytes of a set command with its
// number written in. The reader runs on the engine thread; everything else
// is pure and may run on any thread.

#include "station/RigCommands.h"

#include <functional>

class TComPort;

// What the engine knows of its radio; every word holds one parameter bit
// of its group, StateUnknown while undetermined.
struct TRigData {
  quint64 Freq = 0;  // the current VFO, Hz
  quint64 FreqA = 0;
  quint64 FreqB = 0;
  qint32 Pitch = 0;
  qint32 RitOffset = 0;
  qint32 XitOffset = 0;
  quint32 Vfo = StateUnknown;
  quint32 Split = ParamBit(pmSplitOff);
  quint32 Rit = ParamBit(pmRitOff);
  quint32 Xit = ParamBit(pmXitOff);
  quint32 Tx = ParamBit(pmRx);
  quint32 Mode = StateUnknown;
  bool operator==(const TRigData&) const = default;
};

// The state word that a bit of a group (VFO, split, RIT, XIT, transmit,
// mode) belongs to; null for any other bit.
quint32* StateWordOf(TRigData& State, quint32 Bit);

enum TReplyVerdict : quint8 {
  rvBad,         // too long, ended early or failed its validation: dropped
  rvTimeout,     // the radio did not complete it in time
  rvIncomplete,  // wait for more bytes
  rvDone,        // complete (and, when decoded, nothing changed)
  rvChanged,     // complete, and decoding changed the state
};

// The verdict on Data as a reply to Command: rvBad, rvIncomplete or rvDone.
// A fixed length must be met exactly and pass the command's validation; a
// reply of no fixed length is complete when its end byte comes last.
TReplyVerdict CheckReply(const TRigCommand& Command, const TQZByteArray& Data);

// Stores the values and flags of a complete reply in State; true when a
// field changed. A value that cannot be read (outside the reply, or a
// number its field cannot hold) is left out.
bool DecodeReply(const TRigCommand& Command, const TQZByteArray& Data, TRigData& State);

// True when Command awaits a reply at all.
bool ExpectsReply(const TRigCommand& Command);

// Reads the reply to Command from Port within TimeoutMs into Data; with
// State the complete reply is decoded into it (rvDone or rvChanged). Stop
// ends the wait early (a time-out then), looked at every SliceMs.
TReplyVerdict ReadReply(TComPort& Port, const TRigCommand& Command, int TimeoutMs, TRigData* State, TQZByteArray& Data,
                        const std::function<bool()>& Stop);

// Value scaled as a set command's field says: Value x Multiply + Add (the
// files' offset, applied as a reply's value applies its own), rounded half to
// even; false when it leaves 64 bits.
bool ScaleSetValue(qint64 Value, const TValue& Field, qint64& Scaled);

// The bytes of set command Command for Value (already scaled): the command
// as it is without a value field, else with the value formatted into its
// field. False, and no bytes, when the value does not fit its field.
bool BuildSetCommand(const TRigCommand& Command, qint64 Value, QByteArray& Bytes);
