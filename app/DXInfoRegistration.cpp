#include "app/DXInfoRegistration.h"

#include "Utils/GlobalVariable.h"
#include "Utils/TimersUnit.h"
#include "online/Clublog.h"
#include "online/gui/ADXODXInfoForm.h"
#include "online/gui/ClublogForm.h"
#include "online/gui/DXCalendarForm.h"
#include "online/gui/DXInfoWindow.h"
#include "online/gui/QSLInfoDeForm.h"
#include "online/gui/QslDirForm.h"
#include "online/gui/Search425Form.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainForm.h"

namespace {

// Club Log in the timer's look-up, the search windows following the call;
// the services registered before keep their part.
void ConnectTimers()
{
  TTimersHooks& hooks = TimersHooks();
  auto createBefore = hooks.CreateRequestThread;
  hooks.CreateRequestThread = [createBefore](const QString& Service, const QString& Call,
                                             bool ShowError) -> std::unique_ptr<TThread> {
    if (Service != cInetServiceClublog) {
      return createBefore ? createBefore(Service, Call, ShowError) : nullptr;
    }
    return std::make_unique<TGetCallDataFromClublogThread>(Call, MyData.GetCallsign(), ShowError);
  };
  auto clearBefore = hooks.ClearCallbookWindows;
  hooks.ClearCallbookWindows = [clearBefore] {
    if (clearBefore) {
      clearBefore();
    }
    ShowLookupResult(ClublogForm(), false, QString());
  };
  auto handBefore = hooks.HandCallToSearchWindows;
  hooks.HandCallToSearchWindows = [handBefore](const QString& Call) {
    if (handBefore) {
      handBefore(Call);
    }
    if (TSearch425Form* search = Search425Form()) {
      search->FollowActiveCall(Call);
    }
    if (TQslDirForm* directory = QslDirForm()) {
      directory->FollowActiveCall(Call);
    }
  };
}

}  // namespace

void RegisterDXInfoWindows()
{
  RegisterClublogForm();
  RegisterSearch425Form();
  RegisterDXCalendarForm();
  RegisterADXODXInfoForm();
  RegisterQslDirForm();
  RegisterQSLInfoDeForm();
  TDXInfoHooks& hooks = DXInfoHooks();
  hooks.CountryStatistic = []() -> const TStatistic* { return CountryStatistic(); };
  hooks.LogModule = ModuleOfMainForm;
  ConnectTimers();
}
