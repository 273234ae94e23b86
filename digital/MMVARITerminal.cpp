/*
 * Adapts the MMVARI control to the spectrum panel and carries out the terminal's small tuning
 * actions on it. The source class holds only a reference to the control, so each read or write
 * goes straight through and nothing is cached; calls that take a channel are range-checked first.
 * The free functions keep no state either: they act on the control, the engine or the view
 * settings passed in. The settings functions accept a null file, in which case reading yields the
 * defaults and storing does nothing.
 */
#include "digital/MMVARITerminal.h"

#include "Utils/IniFile.h"
#include "digital/MMVARIEngine.h"
#include "platform/MMVARI.h"

#include <algorithm>

namespace {

const QString FormSection = QStringLiteral("DigitalForm");
const QString SetupSection = QStringLiteral("DigitalSetup");
constexpr int MinCarrier = 250;
constexpr int MaxCarrier = 2700;

}  // namespace

// ---- The control as the panel's source

bool TMMVARISpectrumSource::IsChannel(int Channel)
{
  // Channel 0, whose carrier the engine reports as its own, counts along with the sub-channels, so
  // 0 to 4 pass and 5 is turned away.
  return Channel >= 0 && Channel <= MMVARISubChannels;
}

bool TMMVARISpectrumSource::bActive() const
{
  return FControl.bActive();
}

int TMMVARISpectrumSource::ReadFFT(int* Buffer, int Count)
{
  return FControl.ReadFFT(Buffer, Count);
}

int TMMVARISpectrumSource::wFFTWidth() const
{
  return FControl.wFFTWidth();
}

double TMMVARISpectrumSource::dblFFTSampleFreq() const
{
  return FControl.dblFFTSampleFreq();
}

int TMMVARISpectrumSource::wRxCarrier(int Channel) const
{
  // A channel outside the range gets a neutral 0 without the control being asked.
  return IsChannel(Channel) ? FControl.wRxCarrier(Channel) : 0;
}

void TMMVARISpectrumSource::SetwRxCarrier(int Channel, int Value)
{
  if (IsChannel(Channel)) {
    FControl.SetwRxCarrier(Channel, Value);
  }
}

int TMMVARISpectrumSource::wTxCarrier() const
{
  return FControl.wTxCarrier();
}

bool TMMVARISpectrumSource::bNET() const
{
  return FControl.bNET();
}

bool TMMVARISpectrumSource::bTX() const
{
  return FControl.bTX();
}

int TMMVARISpectrumSource::wMode(int Channel) const
{
  return IsChannel(Channel) ? FControl.wMode(Channel) : 0;
}

QString TMMVARISpectrumSource::strMode(int Channel) const
{
  return IsChannel(Channel) ? FControl.strMode(Channel) : QString();
}

int TMMVARISpectrumSource::wSQLevel(int Channel) const
{
  return IsChannel(Channel) ? FControl.wSQLevel(Channel) : 0;
}

bool TMMVARISpectrumSource::bRxEnabled(int Channel) const
{
  // The range check must stay on the left: short-circuiting keeps a foreign channel number from
  // reaching the control.
  return IsChannel(Channel) && FControl.bRxEnabled(Channel);
}

int TMMVARISpectrumSource::wNumNotches() const
{
  return FControl.wNumNotches();
}

int TMMVARISpectrumSource::wNotches(int Index) const
{
  return FControl.wNotches(Index);
}

void TMMVARISpectrumSource::SetwNotches(int Index, int Value)
{
  FControl.SetwNotches(Index, Value);
}

// ---- Keys

TTerminalSpectrumKeys ReadTerminalSpectrumKeys(const TQZIniFile* View)
{
  TTerminalSpectrumKeys keys;
  if (View == nullptr) {
    return keys;
  }
  // The struct's initial value doubles as the fallback, so a missing key leaves the default in
  // place, for example 3000 for WidthFreq.
  keys.StepFreq = View->ReadInteger(FormSection, QStringLiteral("StepFreq"), keys.StepFreq);
  keys.WidthFreq = View->ReadInteger(FormSection, QStringLiteral("WidthFreq"), keys.WidthFreq);
  keys.WaterfallSpeed = View->ReadInteger(SetupSection, QStringLiteral("WaterfallSpeed"), keys.WaterfallSpeed);
  return keys;
}

void StoreTerminalSpectrumFreqs(TQZIniFile* View, int StepFreq, int WidthFreq)
{
  if (View != nullptr) {
    View->WriteInteger(FormSection, QStringLiteral("StepFreq"), StepFreq);
    View->WriteInteger(FormSection, QStringLiteral("WidthFreq"), WidthFreq);
  }
}

void StoreWaterfallSpeed(TQZIniFile* View, int Speed)
{
  if (View != nullptr) {
    View->WriteInteger(SetupSection, QStringLiteral("WaterfallSpeed"), Speed);
  }
}

// ---- Pop-up and strip actions

bool SetTxFreqHere(TMMVARI& Control, int AudioFreq)
{
  // Tested before anything is changed, so a refusal leaves both NET and the carrier as they were.
  if (Control.bTX()) {
    return false;
  }
  Control.SetbNET(false);
  Control.SetwTxCarrier(AudioFreq);
  return true;
}

void ListenOnSubChannel(TMMVARI& Control, int Channel, int AudioFreq)
{
  // Narrower than IsChannel: 0 is refused too, so this action cannot retune the main receive
  // carrier.
  if (Channel < 1 || Channel > MMVARISubChannels) {
    return;
  }
  Control.SetbRxEnabled(Channel, true);
  Control.SetwRxCarrier(Channel, AudioFreq);
}

bool SetTxCarrierText(TMMVARI& Control, const QString& Text)
{
  bool ok = false;
  // Surrounding blanks are dropped, so " 1500 " sets 1500, while an empty text or "1500.5" fails
  // and leaves the carrier alone.
  const int value = Text.trimmed().toInt(&ok);
  if (ok) {
    Control.SetwTxCarrier(value);
  }
  return ok;
}

int StepCarrier(int Carrier, int Step)
{
  // The sum is clamped, not the step: 2700 plus 1 stays 2700, and a carrier of 100 stepped up by 1
  // jumps to 250.
  return std::clamp(Carrier + Step, MinCarrier, MaxCarrier);
}

void ToggleMMVARIIndicator(TMMVARIEngine& Engine, int Panel, bool Transmitting)
{
  TMMVARI& control = Engine.Control();
  if (Panel == 7) {
    control.SetbAFC(0, !control.bAFC(0));
  } else if (Panel == 8 && !Transmitting && !control.bTX()) {
    // When either side is transmitting, panel 8 fails this condition and falls to the last branch,
    // which returns without a refresh.
    control.SetbNET(!control.bNET());
  } else if (Panel == 9) {
    control.SetbATC(!control.bATC());
  } else {
    return;
  }
  // Reached only after a flip, so the panels are redrawn from the control's new state.
  Engine.RefreshMMVARIIndicators();
}
