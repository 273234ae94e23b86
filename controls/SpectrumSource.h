#pragma once
// What the spectrum and waterfall panel reads from and sets on a sound-card
// modem: its spectrum, carriers, notches and mode. The digital-mode engines
// implement it; tests use a fake. Called on the main thread only, by the
// panel's timer, painting and mouse handling; must not block.

#include <QString>

class TSpectrumSource {
public:
  virtual ~TSpectrumSource() = default;

  // The modem runs.
  virtual bool bActive() const = 0;
  // Fills Buffer with at most Count spectrum values; returns how many.
  virtual int ReadFFT(int* Buffer, int Count) = 0;
  // FFT size and its sample rate, to map an audio frequency to a bin.
  virtual int wFFTWidth() const = 0;
  virtual double dblFFTSampleFreq() const = 0;

  // Receive carrier of a channel (0 = main), Hz.
  virtual int wRxCarrier(int Channel) const = 0;
  virtual void SetwRxCarrier(int Channel, int Value) = 0;
  virtual int wTxCarrier() const = 0;
  // Transmit follows receive.
  virtual bool bNET() const = 0;
  virtual bool bTX() const = 0;
  virtual int wMode(int Channel) const = 0;
  virtual QString strMode(int Channel) const = 0;
  virtual int wSQLevel(int Channel) const = 0;
  // Extra receive channels 1 to 9.
  virtual bool bRxEnabled(int Channel) const = 0;

  virtual int wNumNotches() const = 0;
  virtual int wNotches(int Index) const = 0;
  virtual void SetwNotches(int Index, int Value) = 0;
};
