#pragma once
// `TOmniRig`, the CAT back end of a radio driven through an OmniRig server
// (CAT type 2), and the shared servers: one per OmniRig version, shared by
// both radios, connected for its first user and freed after its last. The
// server's change event reads all ten values of that rig into the back end
// of the radio with that number that follows that version's changes, and
// raises the radio's `CATParamsChanged`. Main thread.

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>

class TOmniRigRig;

// Makes sure the server of that version exists and is connected, and
// records radio TrxNumber as its user; false (after a message) when it is
// not installed or cannot connect.
bool ConnectOmniRig(int TrxNumber, bool Version2);
// Removes the radio from the version's users; the last user frees it.
void ReleaseOmniRig(int TrxNumber, bool Version2);
// True while the server of that version exists.
bool OmniRigServerExists(bool Version2);

// Radio TrxNumber's use of a server that was connected for it (by
// ConnectOmniRig), released when the hold ends.
class TOmniRigHold {
public:
  TOmniRigHold(int TrxNumber, bool Version2) : FTrxNumber(TrxNumber), FVersion2(Version2) {}
  ~TOmniRigHold() { ReleaseOmniRig(FTrxNumber, FVersion2); }
  TOmniRigHold(const TOmniRigHold&) = delete;
  TOmniRigHold& operator=(const TOmniRigHold&) = delete;

private:
  int FTrxNumber;
  bool FVersion2;
};

class TOmniRig {
public:
  TOmniRig(int TrxNumber, bool Version2);
  // Stops following the server's changes.
  ~TOmniRig();
  TOmniRig(const TOmniRig&) = delete;
  TOmniRig& operator=(const TOmniRig&) = delete;

  // From now on the server's change events for rig TrxNumber reach this
  // back end and raise CATParamsChanged, which must outlive it.
  void FollowChanges(std::atomic<bool>& CATParamsChanged);

  bool Version2() const { return FVersion2; }
  int TrxNumber() const { return FTrxNumber; }

  // Straight to the server's rig; without a server the frequencies and RIT
  // offset read 0 and the state words 1, and writes do nothing.
  qint32 Freq() const;
  qint32 FreqA() const;
  qint32 FreqB() const;
  quint32 Mode() const;
  quint32 Tx() const;
  quint32 Vfo() const;
  quint32 Split() const;
  quint32 Rit() const;
  quint32 Xit() const;
  qint32 RitOffset() const;
  // OmniRig has no XIT offset.
  qint32 XitOffset() const { return 0; }
  void SetFreq(qint32 Value);
  void SetFreqA(qint32 Value);
  void SetFreqB(qint32 Value);
  void SetMode(quint32 Value);
  void SetTx(quint32 Value);
  void SetVfo(quint32 Value);
  void SetSplit(quint32 Value);
  void SetRit(quint32 Value);
  void SetXit(quint32 Value);
  void SetRitOffset(qint32 Value);
  void SetXitOffset(qint32) {}

  quint32 ReadableParams() const;
  quint32 WriteableParams() const;
  // A command beginning with "$" is hex pairs (dots and blanks between them
  // allowed); anything else goes as text. A pair that is not hex: message,
  // nothing sent.
  void SendCustomCommand(const QByteArray& Command, int ReplyLength, const QByteArray& ReplyEnd);
  void SetDTR(bool Value);
  void SetRTS(bool Value);

  // The server's change event for rig TrxNumber: the ten values read from
  // that rig, stored for the radio, whose CATParamsChanged is raised.
  void ParamsChangeEvent(int TrxNumber);

  // The last values reported per rig: Freq, FreqA, FreqB, Mode, Tx, Rit,
  // Xit, Split, Vfo, RitOffset.
  std::array<std::array<qint32, 10>, 2> RigParams{};

private:
  TOmniRigRig* Rig() const;
  qint32 Read(int Which, qint32 WithoutServer) const;
  void Write(int Which, qint32 Value);

  const int FTrxNumber;
  const bool FVersion2;
  std::atomic<bool>* FCATParamsChanged = nullptr;
};

// "$FE FE.94" as its bytes; false when a pair is not hexadecimal.
bool OmniRigHexCommand(const QByteArray& Command, QByteArray& Bytes);
