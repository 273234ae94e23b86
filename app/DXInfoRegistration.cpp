#include "app/DXInfoRegistration.h"

#include "Utils/GlobalVariable.h"
#include "Utils/TimersUnit.h"
#include "app/CallbookHooks.h"
#include "online/Clublog.h"
#include "online/gui/ADXODXInfoForm.h"
#include "online/gui/ClublogForm.h"
#include "online/gui/DXCalendarForm.h"
#include "online/gui/DXInfoWindow.h"
#include "online/gui/QSLInfoDeForm.h"
#include "online/gui/QslDirForm.h"
#include "online/gui/Search425Form.h"

namespace {

// The DX information windows' side of the running program, for the whole
// run.
struct TDXInfoWindows {
  TProgramOnlineWindowHost Host;
  TClublogFormPeer Clublog{Host};
};

TDXInfoWindows& Windows()
{
  static TDXInfoWindows windows;
  return windows;
}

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
    return Windows().Clublog.NewLookup(Call, MyData.GetCallsign(), ShowError);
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
  TDXInfoWindows& windows = Windows();
  RegisterClublogForm(windows.Clublog);
  RegisterSearch425Form(windows.Host);
  RegisterDXCalendarForm(windows.Host);
  RegisterADXODXInfoForm(windows.Host);
  RegisterQslDirForm(windows.Host);
  RegisterQSLInfoDeForm(windows.Host);
  ConnectTimers();
}
