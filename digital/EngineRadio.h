#pragma once
// `TEngineRadio`, the active radio as the MMVARI and MMTTY engines and the
// radio spectrum window see it beyond the terminal's host interface: its
// number, its CW/PTT ports (closed while an outside modem keys the radio
// itself), its dial, sideband and audio carrier. The program's implementation follows Trx()'s active radio; tests
// give a fake. Main thread only.

#include <QtGlobal>

#include <memory>

class TEngineRadio {
public:
  virtual ~TEngineRadio() = default;
  virtual int Number() const = 0;
  virtual void CloseCwPtt() = 0;
  virtual void OpenCwPtt() = 0;
  virtual bool LSB() const = 0;
  virtual quint64 FreqRx() const = 0;
  virtual void SetFreqRx(quint64 Hz) = 0;
  virtual quint32 CarrierFreq() const = 0;
};

// The active radio of the program's radio pair; a radio that is not there
// reads as radio 1 on 0 Hz and ignores commands.
std::unique_ptr<TEngineRadio> MakeActiveEngineRadio();

// Closes the radio's CW/PTT ports while an outside modem keys the radio and
// reopens them once, when it no longer does.
class TCwPttLease {
public:
  explicit TCwPttLease(TEngineRadio& Radio) : FRadio(Radio) {}
  ~TCwPttLease() { Release(); }
  TCwPttLease(const TCwPttLease&) = delete;
  TCwPttLease& operator=(const TCwPttLease&) = delete;
  void Take();
  void Release();
  bool Taken() const { return FTaken; }

private:
  TEngineRadio& FRadio;
  bool FTaken = false;
};
