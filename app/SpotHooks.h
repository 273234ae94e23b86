#pragma once
// The spot machine and the spot server wired into Zelqo3: the main form's
// companion steps start ClusterRelay at start-up and stop it at shutdown
// (ui/SpotServerLink.h), its spot steps make the spot machine window hidden,
// connect the sources when a view is restored, close them and free the
// window; "Spot machine setup" shows the window; the QSO entry's local spot
// and every other unit's commands to the spot server go through here.
// Zelqo3 calls RegisterSpotHooks once before the main form is made; tests
// that start the main form call it the same way. Main thread only.

#include <QString>

class TQZIniFile;
class TSpotMachine;
class TSpotMachineForm;
struct TClusterGridServices;

void RegisterSpotHooks();
// What the spot machine tells reaches the spot windows, the band maps, the
// maps, the panoramas, the solar index and the spot server.
void ConnectSpotMachine(TSpotMachine& Machine);
// The same for the spot machine of Form, and the window's reload of the spot
// server and skimmer choices reach the spot server and the QSO entry.
void ConnectSpotMachineForm(TSpotMachineForm& Form);
// The spot machine window while it exists (between the main form's
// CreateSpotMachine and FreeSpotMachine steps), else null.
TSpotMachineForm* SpotMachineForm();
// The spot machine recolours the spots of Country (all spots for an empty
// Country); nothing while it does not exist.
void RecolourSpotsOfCountry(const QString& Country);
// The call goes on the band maps as a local spot at FreqHz; nothing while
// the spot machine does not exist.
void InsertLocalSpot(const QString& Call, const QString& Mode, quint64 FreqHz);
// The active radio's state or band changed: the cluster window, the band
// review and own-call spot windows, while open, follow it.
void ClusterWindowCatProc();
void ClusterWindowBandChange();
// The cluster window, when open, sorts and scrolls its spot and alarm grids
// by ClusterSetup/SortSpot of MainIni (after the settings dialog); so do the
// band review windows.
void ApplySpotSortSetting(const TQZIniFile& MainIni);
// The grid dialogs of the main form for the spot windows' grids; layouts
// live in View under the grid's name.
TClusterGridServices SpotGridServices(TQZIniFile* View);
