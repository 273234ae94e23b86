#include "app/BandMapHooks.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormState.h"
#include "app/SpotHooks.h"
#include "spots/gui/BandMapForm.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/MacroSettings.h"
#include "station/RigParams.h"
#include "station/Trx.h"
#include "ui/DisplayFormats.h"
#include "ui/InsertSpot.h"
#include "ui/MainFormHooks.h"
#include "ui/SetupSettings.h"
#include "ui/gui/MainForm.h"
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

TBandMapContext MapContext()
{
  TBandMapContext context;
  if (TSpotMachineForm* machine = SpotMachineForm()) {
    context.Machine = &machine->Machine();
  }
  if (TMainForm* form = RunningMainForm()) {
    context.MainIni = form->MainIni();
    context.ViewIni = form->ViewIni();
  }
  context.Radio = MapRadio;
  // Modifier keys as the program's keyboard watch sees them.
  context.ModifierKeys = [] { return GetShiftStateFromKeys(GetModifierKeysState()); };
  context.SetActiveRadio = [](int TrxIndex) {
    if (Trx() != nullptr) {
      Trx()->SetActive(RadioData(TrxIndex));
    }
  };
  context.SetFreqRx = [](int TrxIndex, quint64 FreqHz) {
    if (TTrxData* data = RadioData(TrxIndex)) {
      data->SetTrxFreqRx(FreqHz);
    }
  };
  context.SetFreqTx = [](int TrxIndex, quint64 FreqHz) {
    if (TTrxData* data = RadioData(TrxIndex)) {
      data->SetTrxFreqTx(FreqHz);
    }
  };
  context.InsertSpot = [](const QString& Call, const QString& Info, const QString& Mode, quint64 FreqHz) {
    InsertSpot(Call, Info, qint64(FreqHz), Mode, true);
  };
  context.MainFormKeyDown = [](QKeyEvent* Event) {
    if (QWidget* mainForm = ApplicationMainForm()) {
      QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text());
      QCoreApplication::sendEvent(mainForm, &copy);
    }
  };
  if (MainFormHooks().OpenSettingsDialog) {
    context.SetupMenu = [] { CallHook(MainFormHooks().OpenSettingsDialog, QString()); };
  }
  context.FreqToVisibleStr = [](double FreqMHz) { return FromFreqToVisibleStr(FreqMHz); };
  context.InputValue = InputWholeNumber;
  return context;
}

// Every open map redraws with the cluster window on the general refresh.
void ChainGeneralRefresh()
{
  TSpotMachineForm* machine = SpotMachineForm();
  if (machine == nullptr) {
    return;
  }
  auto& refresh = machine->Machine().Hooks().RefreshGeneral;
  const auto others = refresh;
  refresh = [others](bool ResetStopScroll) {
    if (others) {
      others(ResetStopScroll);
    }
    for (TBandMapBaseForm* map : OpenBandMaps()) {
      map->PaintData();
    }
  };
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
  RegisterBandMapForms(MapContext);
  SetupPageHooks().PositionLineDivisionChanged = [](int Division) {
    for (TBandMapBaseForm* map : OpenBandMaps()) {
      map->SetPositionLineDivision(Division);
    }
  };
  TMainFormHooks& hooks = MainFormHooks();
  const THook createMachine = hooks.CreateSpotMachine;
  hooks.CreateSpotMachine = [createMachine] {
    CallHook(createMachine);
    ChainGeneralRefresh();
  };
}
