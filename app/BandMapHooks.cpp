#include "app/BandMapHooks.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "app/SetupDialogCommand.h"
#include "app/SpotHooks.h"
#include "spots/gui/BandMapForm.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/MacroSettings.h"
#include "station/RigParams.h"
#include "station/Trx.h"
#include "ui/DisplayFormats.h"
#include "ui/InsertSpot.h"
#include "ui/gui/ValueInputForm.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cmath>

namespace {

TTrxData* RadioData(int TrxIndex)
{
  return Trx() != nullptr ? Trx()->GetData(TrxIndex) : nullptr;
}

TBandMapRadio MapRadio(int TrxIndex)
{
  TBandMapRadio radio;
  radio.TrxIndex = TrxIndex;
  if (const TTrxData* data = RadioData(TrxIndex)) {
    radio.FreqRx = data->TrxFreqRx();
    radio.FreqTx = data->TrxFreqTx();
    radio.BandTx = data->TrxBandTx();
    // In split the transmit marker shows unless one VFO serves both ways.
    radio.ShowTxMarker = data->SplitOn() && data->UsedFREQ != ParamBit(pmFreqA) && data->UsedFREQ != ParamBit(pmFreqB);
  }
  return radio;
}

bool InputWholeNumber(const QString& Caption, int Minimum, int Maximum, int& Value)
{
  double result = Value;
  if (InputValue(Caption, Caption, 0, Value, Value, Minimum, Maximum, 1, result) != idOK) {
    return false;
  }
  Value = int(std::lround(result));
  return true;
}

// The radios of the program's radio handler and the program's dialogs.
class TProgramBandMapPeer final : public TBandMapPeer {
public:
  TBandMapRadio Radio(int TrxIndex) const override { return MapRadio(TrxIndex); }
  void SetActiveRadio(int TrxIndex) override
  {
    if (Trx() != nullptr) {
      Trx()->SetActive(RadioData(TrxIndex));
    }
  }
  void SetFreqRx(int TrxIndex, quint64 FreqHz) override
  {
    if (TTrxData* data = RadioData(TrxIndex)) {
      data->SetTrxFreqRx(FreqHz);
    }
  }
  void SetFreqTx(int TrxIndex, quint64 FreqHz) override
  {
    if (TTrxData* data = RadioData(TrxIndex)) {
      data->SetTrxFreqTx(FreqHz);
    }
  }
  // Modifier keys as the program's keyboard watch sees them.
  Qt::KeyboardModifiers ModifierKeys() const override { return GetShiftStateFromKeys(GetModifierKeysState()); }
  QString FreqToVisibleStr(double FreqMHz) const override { return FromFreqToVisibleStr(FreqMHz); }
  bool InputValue(const QString& Caption, int Minimum, int Maximum, int& Value) override
  {
    return InputWholeNumber(Caption, Minimum, Maximum, Value);
  }
};

TProgramBandMapPeer BandMapPeer;

TBandMapContext MapContext()
{
  TBandMapContext context;
  if (TSpotMachineForm* machine = SpotMachineForm()) {
    context.Machine = &machine->Machine();
  }
  context.MainIni = MainIniFile();
  context.ViewIni = ViewIniFile();
  context.Peer = &BandMapPeer;
  return context;
}

void InsertClickedSpot(const QString& Call, const QString& Info, const QString& Mode, quint64 FreqHz)
{
  InsertSpot(Call, Info, qint64(FreqHz), Mode, true);
}

void PassKeyToMainForm(QKeyEvent* Event)
{
  if (QWidget* mainForm = ApplicationMainForm()) {
    QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text());
    QCoreApplication::sendEvent(mainForm, &copy);
  }
}

// A new map's clicked spots go into the QSO entry, its other keys to the main
// window, its "Setup" to the settings dialog of the running main form.
void ConnectBandMap(TBandMapBaseForm& Map)
{
  QObject::connect(&Map, &TBandMapBaseForm::SpotClicked, &Map, InsertClickedSpot);
  QObject::connect(&Map, &TBandMapBaseForm::UnusedKeyPressed, &Map, PassKeyToMainForm);
  QObject::connect(&Map, &TBandMapBaseForm::SetupRequested, &Map, OpenSettingsDialogOfMainForm);
}

}  // namespace

void BandMapsCatProc(int NumberRadio, TTrxData*, quint32)
{
  for (TBandMapBaseForm* map : OpenBandMaps()) {
    if (map->TrxIndex() == NumberRadio) {
      map->GlobalCatProc();
    }
  }
}

void BandMapsBandChange(int NumberRadio)
{
  for (TBandMapBaseForm* map : OpenBandMaps()) {
    if (map->TrxIndex() == NumberRadio) {
      map->BandChangeProc();
    }
  }
}

void RegisterBandMapHooks()
{
  RegisterBandMapForms(MapContext, ConnectBandMap);
}
