#pragma once
// The spot machine and the spot server wired into Zelqo3: the main form's
// companion steps start ClusterRelay at start-up and stop it at shutdown
// (ui/SpotServerLink.h); the spot machine and its window, which the main
// form makes, frees and connects to its sources, get the program's answers
// and connections from TProgramSpotMachineLinks; "Spot machine setup" shows
// the window; the QSO entry's local spot and every other unit's commands to
// the spot server go through here. Zelqo3 calls RegisterSpotHooks once
// before the main form is made and hands the links to it; tests that start
// the main form do the same. Main thread only.

#include "spots/SpotMachine.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"
#include "ui/gui/GridSettingsForm.h"
#include "ui/gui/ProgramLinks.h"

#include <QString>
#include <QTableView>

class TDXCCHint;
class TMainForm;
class TQZIniFile;

// The cluster window shows DXCCHint (outlives it; none: no hint).
void RegisterSpotHooks(TDXCCHint* DXCCHint = nullptr);

// The spot server's steps of the main form's start-up and shutdown: Load
// starts ClusterRelay (once made, the link stays to the program's end),
// Deinit stops it.
void LoadSpotServer(const TMainForm& Form);
void DeinitSpotServer();
// A command to the spot server; nothing while it is not loaded.
void SendCommandToSpotServer(const QString& Command);

// The program's answers to the spot machine's questions, and the connections
// of the window the main form makes.
class TProgramSpotMachineLinks final : public TSpotMachineLinks, public TSpotMachineQuestions {
public:
  TSpotMachineQuestions& Questions() override { return *this; }
  // Connects the window (ConnectSpotMachineForm) and the spot server's
  // answers, which end with the window.
  void Connect(TSpotMachineForm& Form) override;

  bool ContestRunning() const override;
  bool ContestWindowOpen() const override;
  quint32 ContestStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const override;
  quint32 CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const override;
  bool Transmitting() const override;
  void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const override;
};

// What the spot machine tells reaches the spot windows, the band maps, the
// maps, the panoramas, the solar index and the spot server.
void ConnectSpotMachine(TSpotMachine& Machine);
// The same for the spot machine of Form, and the window's reload of the spot
// server and skimmer choices reach the spot server and the QSO entry.
void ConnectSpotMachineForm(TSpotMachineForm& Form);
// The spot machine window while it exists (from its Connect to the main
// form's end), else null.
TSpotMachineForm* SpotMachineForm();
// The spot machine recolours the spots of Country (all spots for an empty
// Country); nothing while it does not exist.
void RecolourSpotsOfCountry(const QString& Country);
// The spot windows show spots (or stop showing them while a statistic is
// recalculated); nothing while the spot machine does not exist.
void ShowSpotsOnWindows(bool Show);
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
// The grid dialogs of the main form for the spot windows' grids (TPeer: a
// spot window's interface, a TSpotGridDialogs); layouts live in the view
// settings under the grid's name.
template <class TPeer>
class TProgramSpotGridDialogs : public TPeer {
public:
  void SetupColumns(QTableView& Grid, TQZIniFile* View) override { ShowGridSettingsForm(Grid, QString(), View); }
  void ChooseFont(QTableView& Grid) override { ChooseGridFont(Grid); }
  void ChooseColor(QTableView& Grid) override { ChooseGridColor(Grid); }
  void ChooseEvenRowColor(QTableView& Grid) override { ChooseGridEvenRowColor(Grid); }
  void RestoreLayout(QTableView& Grid, const TQZIniFile& View) override
  {
    RestoreGridColumns(Grid, View, Grid.objectName());
  }
  void SaveLayout(QTableView& Grid, TQZIniFile& View) override { SaveGridLayout(Grid, View, Grid.objectName()); }
};
