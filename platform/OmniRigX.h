#pragma once
// `TOmniRigX`, the OmniRig server as the radio back end calls it: a server
// that serves two rigs (Rig1 and Rig2), each read and set through ten
// values, with its parameter sets, raw custom commands and the port's RTS
// and DTR lines, and a change event per rig number on the main thread. A
// server is made by the factory registered at start-up (the station's own
// serial CAT engine serves it); without one, OmniRig is not installed here.
// Main thread.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The ten values of a rig, in the order the back end reads them.
enum TOmniRigValue : quint8 {
  orFreq,
  orFreqA,
  orFreqB,
  orMode,
  orTx,
  orRit,
  orXit,
  orSplit,
  orVfo,
  orRitOffset,
  orValueCount
};

class TOmniRigRig {
public:
  virtual ~TOmniRigRig() = default;
  virtual qint32 Value(TOmniRigValue Which) const = 0;
  virtual void SetValue(TOmniRigValue Which, qint32 Value) = 0;
  virtual quint32 ReadableParams() const = 0;
  virtual quint32 WriteableParams() const = 0;
  // Command goes to the radio as it stands; no answer is awaited.
  virtual void SendCustomCommand(const QByteArray& Command, int ReplyLength, const QByteArray& ReplyEnd) = 0;
  virtual void SetRts(bool On) = 0;
  virtual void SetDtr(bool On) = 0;
};

class TOmniRigX {
public:
  virtual ~TOmniRigX() = default;
  // False with the reason in Error when the link cannot be started.
  virtual bool Connect(QString& Error) = 0;
  virtual void Disconnect() = 0;
  // Rig 1 or 2; null for any other number.
  virtual TOmniRigRig* Rig(int RigNumber) = 0;

  // A rig's parameters changed (RigNumber 1 or 2; Params: which, or 0).
  std::function<void(int RigNumber, int Params)> OnParamsChange;
};

using TOmniRigXFactory = std::function<std::unique_ptr<TOmniRigX>(bool Version2)>;
// Registers the server maker; an empty one removes it.
void SetOmniRigXFactory(TOmniRigXFactory Factory);
// True while a server maker is registered (both versions count alike).
bool OmniRigXInstalled();
// A new, unconnected server of that version; null when none is installed.
std::unique_ptr<TOmniRigX> CreateOmniRigX(bool Version2);
