#include "ui/EntryRadio.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "digital/UseExtPrograms.h"
#include "station/Trx.h"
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

const QString CATSection = QStringLiteral("CATSetup");
constexpr quint64 DefaultSavedFreq = 14000000;
const QString DefaultSavedMode = QStringLiteral("CW");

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

// The radio state the view settings keep while there is no radio pair.
TEntryRadioState SavedRadioState(const TQZIniFile& View)
{
  TEntryRadioState radio;
  radio.RxFreqHz = View.ReadUInt64(CATSection, QStringLiteral("SavedFreq"), DefaultSavedFreq);
  radio.TxFreqHz = radio.RxFreqHz;
  radio.Mode = View.ReadString(CATSection, QStringLiteral("SavedModeName"), DefaultSavedMode);
  return radio;
}

// A QSO from the entry carries the link's sub-mode with its mode (PSK and
// PSK31 for fldigi's BPSK31) while the radio shows the link's mode.
void TakeSubModeFromLink(TEntryRadioState& State)
{
  const TExtProgData* link = ActiveExtProg();
  if (link != nullptr && link->UseModeFromExtProg() && State.SubMode.isEmpty() && State.Mode == link->Mode()) {
    State.SubMode = link->SubMode();
  }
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

// The view settings keep the radio state while there is no radio pair.
bool SaveRxFreq(quint64 FreqHz, TQZIniFile* View)
{
  if (!View || FreqHz == 0) {
    return false;
  }
  View->WriteUInt64(CATSection, QStringLiteral("SavedFreq"), FreqHz);
  return true;
}

void SaveModeName(const QString& ModeName, quint64 FreqHz, TQZIniFile* View)
{
  if (View) {
    View->WriteString(CATSection, QStringLiteral("SavedModeName"), ModeName);
    if (FreqHz > 0) {
      View->WriteUInt64(CATSection, QStringLiteral("SavedFreq"), FreqHz);
    }
  }
}

}  // namespace

bool SetEntryRxFreq(quint64 FreqHz, TQZIniFile* View)
{
  if (!Trx()) {
    return SaveRxFreq(FreqHz, View);
  }
  // The entry asks for 0 after a refusal: that never tunes.
  TTrxData* radio = ActiveRadio();
  if (FreqHz == 0 || !radio) {
    return false;
  }
  radio->SetTrxFreqRx(FreqHz);
  return true;
}

// As with a mode chosen in the frequency window.
void SetEntryModeName(const QString& ModeName, quint64 FreqHz, TQZIniFile* View)
{
  if (!Trx()) {
    SaveModeName(ModeName, FreqHz, View);
  } else if (TTrxData* radio = ActiveRadio()) {
    radio->SetModeFrom(mfManual);
    radio->SetModeName(ModeName, FreqHz);
  }
}

std::array<TBandModeRadio, 2> EntryBandModeRadios()
{
  const TTrx* trx = Trx();
  if (!trx) {
    const TEntryRadioState radio = ActiveEntryRadio();
    std::array<TBandModeRadio, 2> radios;
    for (TBandModeRadio& values : radios) {
      values.FreqRxHz = radio.RxFreqHz;
      values.Mode = radio.Mode;
    }
    return radios;
  }
  return {BandModeValues(*trx->GetData(1)), BandModeValues(*trx->GetData(2))};
}

// The mode source, the mode (at the radio's present frequency), the
// transverter offset the window wrote, the frequency and the spot click,
// then the radio is read again.
void ApplyEntryBandModeRadio(int Index, const TBandModeRadio& Values, bool SetMode, TQZIniFile* View)
{
  const TTrx* trx = Trx();
  if (!trx) {
    if (Index != 0) {
      return;
    }
    if (SetMode && !Values.Mode.isEmpty()) {
      SaveModeName(Values.Mode, Values.FreqRxHz, View);
    } else {
      SaveRxFreq(Values.FreqRxHz, View);
    }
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

std::optional<TEntryRadioMenu> EntryRadioMenu()
{
  if (!Trx()) {
    return std::nullopt;
  }
  return RadioMenu();
}

TEntryRadioState ActiveEntryRadio()
{
  TEntryRadioState state;
  if (Trx()) {
    state = ActiveRadioState();
  } else if (const TQZIniFile* view = ViewIniFile()) {
    state = SavedRadioState(*view);
  }
  TakeSubModeFromLink(state);
  return state;
}
