#include "ui/EntryRadio.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/Trx.h"
#include "ui/QSOEntryHooks.h"
#include "ui/QSOEntryLogic.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

struct TBackEndItem {
  const char* Item;
  quint8 CATType;
  // OmniRig, TCI and flrig are not part of this build: their items are
  // greyed rather than offering a radio that cannot open.
  bool Built;
};
constexpr TBackEndItem BackEndItems[] = {
    {"RovAD", ctRovAD, true},   {"OmniRig", ctOmniRig, false}, {"TCI", ctTCI, false},
    {"Hamlib", ctHamlib, true}, {"Flrig", ctFlrig, false},     {"No Radio", ctNoRadio, true},
};

TTrxData* ActiveRadio()
{
  const TTrx* trx = Trx();
  return trx ? trx->Active() : nullptr;
}

TEntryRadioState ActiveRadioState()
{
  TEntryRadioState state;
  if (const TTrxData* radio = ActiveRadio()) {
    state.NumberRadio = radio->NumberRadio();
    state.RxFreqHz = radio->TrxFreqRx();
    state.TxFreqHz = radio->TrxFreqTx();
    state.Mode = radio->TrxModeName();
  }
  return state;
}

// The display names of the back ends live in the radio's settings file,
// which is the view's own store when the radio follows the view.
class TRadioNames {
public:
  explicit TRadioNames(const TTrxData& Radio) : FRadio(Radio)
  {
    const QString fileName = RadioSettingsFileName(Radio.NumberRadio());
    TQZIniFile* view = ViewIniFile();
    if (view && view->FileName() == fileName) {
      FSettings = view;
      return;
    }
    FOwn = std::make_unique<TQZIniFile>(fileName);
    FOwn->SaveWhenExit = false;
    FSettings = FOwn.get();
  }

  // RovADName, HamlibName, ... of the radio's section; by default the
  // type's name and the radio's number ("Hamlib1").
  QString Of(int CATType) const
  {
    const QString type = GetCATTypeName(CATType);
    return FSettings->ReadString(FRadio.CATSection(), type + QStringLiteral("Name"),
                                 type + QString::number(FRadio.NumberRadio()));
  }

private:
  const TTrxData& FRadio;
  std::unique_ptr<TQZIniFile> FOwn;
  TQZIniFile* FSettings = nullptr;
};

// The label names the active back end; a link to rigctld that is down shows
// there, so a silent radio is never taken for a quiet band.
QString RadioLabel(const TTrxData& Radio, const TRadioNames& Names)
{
  if (Radio.CATType == ctUnopened) {
    return QString();
  }
  const QString down = Radio.CATLink() == clkDown ? QStringLiteral(" (no link)") : QString();
  return Names.Of(Radio.CATType) + down + QStringLiteral(":");
}

TEntryRadioMenu RadioMenu()
{
  TEntryRadioMenu menu;
  const TTrxData* active = ActiveRadio();
  if (!active) {
    return menu;
  }
  const TTrxData& radio = *active;
  const TRadioNames names(radio);
  menu.ActiveRadio = radio.NumberRadio();
  menu.RadioLabel = RadioLabel(radio, names);
  for (const TBackEndItem& item : BackEndItems) {
    const QString caption = item.CATType == ctNoRadio ? QString::fromLatin1(item.Item) : names.Of(item.CATType);
    menu.BackEnds.push_back({QString::fromLatin1(item.Item), caption, radio.CATType == item.CATType, item.Built});
  }
  return menu;
}

bool SetActiveRxFreq(quint64 FreqHz)
{
  // The entry asks for 0 after a refusal: that never tunes.
  TTrxData* radio = ActiveRadio();
  if (FreqHz == 0 || !radio) {
    return false;
  }
  radio->SetTrxFreqRx(FreqHz);
  return true;
}

// The operator's mode: the band map and the radio's readings no longer
// put their mode over it, as with a mode chosen in the frequency window.
void SetActiveModeName(const QString& ModeName, quint64 FreqHz)
{
  if (TTrxData* radio = ActiveRadio()) {
    radio->SetModeFrom(mfManual);
    radio->SetModeName(ModeName, FreqHz);
  }
}

TBandModeRadio BandModeValues(const TTrxData& Radio)
{
  TBandModeRadio values;
  values.FreqRxHz = Radio.TrxFreqRx();
  values.ModeFrom = Radio.ModeFrom();
  values.Mode = Radio.TrxModeName();
  values.TransverterFreq = int(Radio.TransverterFreq);
  values.OnSpotClick = Radio.OnSpotClick;
  values.CATSection = Radio.CATSection();
  return values;
}

std::array<TBandModeRadio, 2> BandModeRadios()
{
  const TTrx* trx = Trx();
  if (!trx) {
    return {};
  }
  return {BandModeValues(*trx->GetData(1)), BandModeValues(*trx->GetData(2))};
}

// "Select band and mode" OK for radio Index (0 or 1): the mode source, the
// mode (at the radio's present frequency), the transverter offset the window
// wrote, the frequency and the spot click, then the radio is read again.
void ApplyBandModeRadio(int Index, const TBandModeRadio& Values, bool SetMode)
{
  const TTrx* trx = Trx();
  if (!trx) {
    return;
  }
  TTrxData* radio = trx->GetData(Index + 1);
  radio->SetModeFrom(TModeFrom(Values.ModeFrom));
  if (SetMode && !Values.Mode.isEmpty()) {
    radio->SetModeName(Values.Mode, radio->TrxFreqRx());
  }
  radio->TransverterFreq = quint32(std::max(Values.TransverterFreq, 0));
  if (Values.FreqRxHz > 0) {
    radio->SetTrxFreqRx(Values.FreqRxHz);
  }
  radio->OnSpotClick = TOnSpotClick(Values.OnSpotClick);
  radio->ReGetDataFromCAT();
  radio->RefreshWindows();
}

}  // namespace

void RegisterEntryRadio()
{
  EntryRadioSource() = ActiveRadioState;
  TQSOEntryHooks& hooks = QSOEntryHooks();
  hooks.SetRxFreq = SetActiveRxFreq;
  hooks.SetModeName = SetActiveModeName;
  hooks.BandModeRadios = BandModeRadios;
  hooks.ApplyBandModeRadio = ApplyBandModeRadio;
  hooks.RadioMenu = RadioMenu;
}
