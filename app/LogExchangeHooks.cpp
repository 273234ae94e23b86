#include "app/LogExchangeHooks.h"

#include "Utils/gui/FormState.h"
#include "logstore/ADIFExport.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogNetwork.h"
#include "ui/LogGridCommands.h"
#include "ui/MainFormHooks.h"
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

}  // namespace

void RegisterLogExchangeHooks()
{
  LogGridHooks().RefreshLogNetwork = [] {
    WithLog([](TMainForm&, TLogDataModule& Module) { RefreshGridForm(Module, true); });
  };
}
