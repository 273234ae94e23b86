#include "app/FreqRotorHooks.h"

#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "station/FreqWindow.h"
#include "station/gui/FreqForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/QSOEntryForm.h"

namespace {

// The window's macro lines run as the main form's key commands, and a right
// click on it opens the band and mode dialog.
void ConnectFreqForm(TFreqForm& Form)
{
  QObject::connect(&Form, &TFreqForm::KeyCommand, DoKeyCommand);
  QObject::connect(&Form, &TFreqForm::BandModeSelectWanted, &Form, [&Form] {
    ShowBandModeSelect(ViewIniFile(), &Form);
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->GlobalCatProc();
    }
  });
}

void RegisterFreqWindow()
{
  RegisterFormClass(QStringLiteral("TFreqForm"), [](QWidget* Owner) -> QWidget* {
    if (FreqForm() != nullptr) {
      return FreqForm();
    }
    auto* form = new TFreqForm(Owner);
    ConnectFreqForm(*form);
    return form;
  });
}

}  // namespace

void FreqWindowCatProc()
{
  if (TFreqForm* form = FreqForm()) {
    form->GlobalCatProc();
  }
}

void FreqWindowModeChangeProc()
{
  if (TFreqForm* form = FreqForm()) {
    form->ModeChangeProc();
  }
}

void RegisterFreqRotorHooks()
{
  RegisterFreqWindow();
}
