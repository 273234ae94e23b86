#include "app/DecodesRegistration.h"

#include "Utils/ProgramSettings.h"
#include "digital/gui/JTActiveCallsForm.h"
#include "spots/DXCCHint.h"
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

// The main program's grid layout, grid settings dialog, key handling and
// spot insertion.
class TProgramDecodesLinks final : public TJTActiveCallsFormLinks {
public:
  int RestoreGrid(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section) override
  {
    return RestoreGridColumns(Grid, IniFile, Section);
  }
  void SaveGrid(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section) override
  {
    SaveGridLayout(Grid, IniFile, Section);
  }
  int SetupColumns(QTableView& Grid) override { return ShowGridSettingsForm(Grid, QString(), ViewIniFile()); }
  void MainFormKeyDown(QObject* Sender, QKeyEvent* Event) override { Event->setAccepted(FormKeyDown(Sender, *Event)); }
  void Connect(TJTActiveCallsForm& Form) override
  {
    QObject::connect(&Form, &TJTActiveCallsForm::SpotWanted, &Form, InsertSpotAtRx);
  }
};

TProgramDecodesLinks DecodesLinks;
TProgramJTActiveCallsLookups DecodesLookups;

}  // namespace

void RegisterDecodesWindow(TDXCCHint& DXCCHint)
{
  RegisterJTActiveCallsForm(DecodesLookups, &DecodesLinks, &DXCCHint);
}
