#include "app/DecodesRegistration.h"

#include "Utils/ProgramSettings.h"
#include "digital/DigitalHooks.h"
#include "digital/JTActiveCalls.h"
#include "digital/gui/JTActiveCallsForm.h"
#include "station/Trx.h"
#include "ui/InsertSpot.h"
#include "ui/gui/GridLayout.h"
#include "ui/gui/GridSettingsForm.h"
#include "ui/gui/MainHotKeys.h"

#include <QKeyEvent>
#include <QTableView>

namespace {

void InsertSpotAtRx(const QString& Call)
{
  TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  if (radio != nullptr) {
    InsertSpot(Call, QString(), qint64(radio->TrxFreqRx()), QString(), false);
  }
}

}  // namespace

void RegisterDecodesWindow()
{
  RegisterJTActiveCallsForm();
  TDigitalHooks& hooks = DigitalHooks();
  hooks.DecodeIntake = [](const TWSJTData_Decode& Decode, const QString& DxCall, const QString& DxGrid, bool IsCQ,
                          bool IsMyCall, bool IsSelectedDXCall) {
    JTDecodeIntake(Decode, {DxCall, DxGrid, IsCQ, IsMyCall, IsSelectedDXCall});
  };
  hooks.StatusIntake = JTStatusIntake;
  hooks.ClearDecodes = JTClearDecodes;
  hooks.SetDecodesCaption = [](const QString& Caption) {
    if (TJTActiveCallsForm* form = JTActiveCallsForm()) {
      form->SetCaption(Caption);
    }
  };
  TJTActiveCallsFormHooks& form = JTActiveCallsFormHooks();
  form.RestoreGrid = RestoreGridColumns;
  form.SaveGrid = [](const QTableView& Grid, TQZIniFile& IniFile, const QString& Section) {
    SaveGridLayout(Grid, IniFile, Section);
  };
  form.SetupColumns = [](QTableView& Grid) { return ShowGridSettingsForm(Grid, QString(), ViewIniFile()); };
  form.InsertSpot = InsertSpotAtRx;
  form.MainFormKeyDown = [](QObject* Sender, QKeyEvent* Event) { Event->setAccepted(FormKeyDown(Sender, *Event)); };
}
