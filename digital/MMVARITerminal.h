#pragma once
// What the terminal window does with the MMVARI engine beyond the engine
// itself: the control seen as the spectrum panel's source, the actions of
// the spectrum pop-up and of status panels 7..9 on the control, and the
// panel's keys in the view settings. The window (digital/gui/MMVARIStrip)
// calls these; tests drive them with a fake control. Main thread only, like
// the control.

#include "controls/SpectrumSource.h"

class TMMVARI;
class TMMVARIEngine;
class TQZIniFile;

// The MMVARI control as the spectrum panel reads and tunes it. The control
// has four sub-channels; the panel asks about nine, so the others read as
// disabled.
class TMMVARISpectrumSource : public TSpectrumSource {
public:
  explicit TMMVARISpectrumSource(TMMVARI& Control) : FControl(Control) {}

  bool bActive() const override;
  int ReadFFT(int* Buffer, int Count) override;
  int wFFTWidth() const override;
  double dblFFTSampleFreq() const override;
  int wRxCarrier(int Channel) const override;
  void SetwRxCarrier(int Channel, int Value) override;
  int wTxCarrier() const override;
  bool bNET() const override;
  bool bTX() const override;
  int wMode(int Channel) const override;
  QString strMode(int Channel) const override;
  int wSQLevel(int Channel) const override;
  bool bRxEnabled(int Channel) const override;
  int wNumNotches() const override;
  int wNotches(int Index) const override;
  void SetwNotches(int Index, int Value) override;

private:
  static bool IsChannel(int Channel);

  TMMVARI& FControl;
};

// The panel's keys: view settings [DigitalForm] StepFreq (mouse-wheel step,
// Hz) and WidthFreq (shown width, Hz), [DigitalSetup] WaterfallSpeed.
struct TTerminalSpectrumKeys {
  int StepFreq = 1;
  int WidthFreq = 3000;
  int WaterfallSpeed = 1;
};
TTerminalSpectrumKeys ReadTerminalSpectrumKeys(const TQZIniFile* View);
// StepFreq and WidthFreq, when the engine closes.
void StoreTerminalSpectrumFreqs(TQZIniFile* View, int StepFreq, int WidthFreq);
void StoreWaterfallSpeed(TQZIniFile* View, int Speed);

// "Set TX Freq here": NET off and the transmit carrier at AudioFreq; refused
// (false) while the control transmits.
bool SetTxFreqHere(TMMVARI& Control, int AudioFreq);
// Sub-channel Channel (1..4) listens at AudioFreq.
void ListenOnSubChannel(TMMVARI& Control, int Channel, int AudioFreq);
// A carrier typed into a carrier combo: false (nothing set) when the text is
// not a number.
bool SetTxCarrierText(TMMVARI& Control, const QString& Text);
// The up-down beside a carrier combo: one Hz up or down within 250..2700.
int StepCarrier(int Carrier, int Step);

// Status panels 7 (AFC), 8 (NET, not while the radio or the control
// transmits) and 9 (ATC) flip their function; then the indicators are
// refreshed. Other panels: nothing.
void ToggleMMVARIIndicator(TMMVARIEngine& Engine, int Panel, bool Transmitting);
