#include "refdata/gui/TimeAndSolarWindows.h"

#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "refdata/gui/ClockForm.h"
#include "refdata/gui/PropagationForm.h"
#include "refdata/gui/SolarIndexMapForm.h"

void RegisterTimeAndSolarWindows(const QString& ProgramFolder, std::function<TQZIniFile*()> ViewSettingsOf)
{
  auto viewSettings = [ViewSettingsOf] { return ViewSettingsOf ? ViewSettingsOf() : nullptr; };
  RegisterFormClass(QStringLiteral("TClockForm"), [ProgramFolder, viewSettings](QWidget* Owner) -> QWidget* {
    return new TClockForm(ProgramFolder, viewSettings(), Owner);
  });
  RegisterFormClass(QStringLiteral("TPropagationForm"),
                    [viewSettings](QWidget* Owner) -> QWidget* { return new TPropagationForm(viewSettings(), Owner); });
  RegisterFormClass(QStringLiteral("TSolarIndexMapForm"), [viewSettings](QWidget* Owner) -> QWidget* {
    return new TSolarIndexMapForm(viewSettings(), Owner);
  });
}
