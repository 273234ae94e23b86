#include "app/DXInfoRegistration.h"

#include "Utils/GlobalVariable.h"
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
}

std::unique_ptr<TThread> NewClublogLookUp(const QString& Call, bool ShowError)
{
  return Windows().Clublog.NewLookup(Call, MyData.GetCallsign(), ShowError);
}

void ClearClublogWindow()
{
  ShowLookupResult(ClublogForm(), false, QString());
}

void FollowLookedUpCall(const QString& Call)
{
  if (TSearch425Form* search = Search425Form()) {
    search->FollowActiveCall(Call);
  }
  if (TQslDirForm* directory = QslDirForm()) {
    directory->FollowActiveCall(Call);
  }
}
