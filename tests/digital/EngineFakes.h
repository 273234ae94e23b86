#pragma once
// Fakes for the MMVARI and MMTTY engines: an MMVARI control that runs here
// and records what it is told, and the active radio as the terminal's
// recording radio pair (its dial and carrier), with its CW/PTT ports counted.

#include "digital/EngineRadio.h"
#include "platform/MMVARI.h"
#include "tests/digital/TerminalFixture.h"

class TFakeMMVARI : public TMMVARI {
public:
  QString Unavailable() const override { return QString(); }
  void SetTX(int Value) override { TXCalls.push_back(Value); }
  void SendText(const QString& Text) override { Sent += Text; }

  std::vector<int> TXCalls;
  QString Sent;
};

// What happened to a radio's CW/PTT ports; a test keeps one that outlives
// the engine (and the radio it owns) to check what closing did.
struct TPortRecord {
  bool PortsOpen = true;
  int Closes = 0;
  int Opens = 0;
};

class TFakeEngineRadio : public TEngineRadio {
public:
  explicit TFakeEngineRadio(TRecordingRadios& Radios, TPortRecord* Record = nullptr) : FRadios(Radios), FRecord(Record)
  {
  }
  int Number() const override { return RadioNumber; }
  void CloseCwPtt() override
  {
    ++Closes;
    PortsOpen = false;
    if (FRecord != nullptr) {
      ++FRecord->Closes;
      FRecord->PortsOpen = false;
    }
  }
  void OpenCwPtt() override
  {
    ++Opens;
    PortsOpen = true;
    if (FRecord != nullptr) {
      ++FRecord->Opens;
      FRecord->PortsOpen = true;
    }
  }
  bool LSB() const override { return Lsb; }
  quint64 FreqRx() const override { return FRadios.Rx; }
  void SetFreqRx(quint64 Hz) override { FRadios.Rx = Hz; }
  quint32 CarrierFreq() const override { return FRadios.Carrier; }

  int RadioNumber = 1;
  bool Lsb = false;
  bool PortsOpen = true;
  int Closes = 0;
  int Opens = 0;

private:
  TRecordingRadios& FRadios;
  TPortRecord* FRecord;
};
