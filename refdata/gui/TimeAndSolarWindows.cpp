#include "refdata/gui/TimeAndSolarWindows.h"

#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "refdata/TimeSync.h"
#include "refdata/gui/ClockForm.h"
#include "refdata/gui/PropagationForm.h"
#include "refdata/gui/SolarIndexMapForm.h"

namespace {

constexpr int HintBelowRight = 3;
constexpr int HintCloseMs = 3000;

void ShowTimeHint(const QString& Text)
{
  QWidget* mainForm = ApplicationMainForm();
  if (mainForm == nullptr) {
    return;
  }
  const QPoint corner = mainForm->frameGeometry().topLeft() - QPoint(0, 1);
  ShowHintAt(mainForm, corner, Text, HintBelowRight, HintCloseMs);
}

}  // namespace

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
  TimeSyncHintHook() = ShowTimeHint;
}
