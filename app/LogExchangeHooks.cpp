#include "app/LogExchangeHooks.h"

#include "Utils/gui/FormState.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogNetwork.h"
#include "logstore/gui/ExportForm.h"
#include "logstore/gui/ImportForm.h"
#include "logstore/gui/NetSetupForm.h"
#include "ui/LogGridCommands.h"
#include "ui/MainFormHooks.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainForm.h"

namespace {

// Runs Command with the main form and its log module, when both exist.
void WithLog(const std::function<void(TMainForm&, TLogDataModule&)>& Command)
{
  TMainForm* form = RunningMainForm();
  if (form != nullptr && form->LogDataModule() != nullptr) {
    Command(*form, *form->LogDataModule());
  }
}

void OpenNetSetup()
{
  WithLog([](TMainForm& Form, TLogDataModule& Module) {
    TNetSetupForm setup(Form.DataFolder(), Form.MainIni(), &Form);
    if (setup.exec() == QDialog::Accepted) {
      StartLogNetwork(Module);
    }
  });
}

void RegisterMenuCommands()
{
  const std::pair<const char*, TImportType> imports[] = {
      {"ImportADIFMenu", importADIF}, {"ImportCabrilloMenu", importCabrillo}, {"ImportExcelMenu", importExcel},
      {"ImportTextMenu", importText}, {"SynchLoTWMenu", synchLoTW},           {"SynchClublogMenu", synchClublog},
      {"SyncheQSLMenu", syncheQSL},   {"SynchHamlogMenu", synchHamlog},
  };
  std::map<QString, THook>& commands = MainFormHooks().MenuCommands;
  for (const auto& [item, type] : imports) {
    commands[QLatin1String(item)] = [type = type] {
      WithLog([type](TMainForm& Form, TLogDataModule& Module) {
        ShowImportWindow(Module, type, &Form);
        RecalculateProgramStatistics(Module, {CountryStatisticName, DupeQSOStatisticName});
      });
    };
  }
  commands[QStringLiteral("ExportADIFMenu")] = [] {
    WithLog([](TMainForm& Form, TLogDataModule& Module) { ExportADIFMenuClick(Module, Form.DataFolder(), &Form); });
  };
  commands[QStringLiteral("NetSetupMenu")] = OpenNetSetup;
}

}  // namespace

void RegisterLogExchangeHooks()
{
  RegisterMenuCommands();
  LogGridHooks().RefreshLogNetwork = [] {
    WithLog([](TMainForm&, TLogDataModule& Module) { RefreshGridForm(Module, true); });
  };
}
