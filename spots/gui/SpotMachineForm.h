#pragma once
// `TSpotMachineForm`, the spot machine's window: made hidden at start-up and
// kept for the whole run, it owns the spot machine (stores, intake, spot
// server commands, spots/SpotMachine.h) and the favourite spots, and shown
// it is the setup of the spot sources: which clusters to connect, how each
// logs in, which of their spots reach the tables, the hide and tuning
// settings. It opens the source setup dialogs itself and tells the reload of
// the spot server and the skimmer menu's choices by signals. Main thread.

#include "spots/SpotMachine.h"
#include "tables/VolgaTable.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;

class TSpotMachineForm : public QDialog {
  Q_OBJECT

public:
  explicit TSpotMachineForm(std::unique_ptr<TSpotMachine> Machine, QWidget* Parent = nullptr);
  ~TSpotMachineForm() override;

  TSpotMachine& Machine() { return *FMachine; }
  TVolgaTable& FavoriteSpotsTable() { return FFavoriteSpotsTable; }

  // Fills the controls from the settings (the window's FormShow).
  void LoadControls();
  void SaveButtonClick();
  void ConnectButtonClick();
  // The skimmer menu for Call at the screen point.
  void PopupSkimmerMenu(const QString& Call, quint64 FreqHz, const QPoint& At);

signals:
  // "Reload spot server": the spot server is stopped and started again
  // before the sources connect anew.
  void SpotServerReloadRequested();
  // The skimmer menu's items: insert the call (and tune), or put it into the
  // QSO entry's line of Field ("Name", "QTH").
  void SkimmerSpotChosen(const QString& Call, quint64 FreqHz);
  void SkimmerTextChosen(const QString& Field, const QString& Text);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  // One telnet row of the "Connect to" grid.
  struct TTelnetRow {
    QCheckBox* Use = nullptr;
    QPushButton* Servers = nullptr;
    QComboBox* LoginSuffix = nullptr;
    QCheckBox* AutoLogin = nullptr;
    QPushButton* Scripts = nullptr;
    QLineEdit* SpotSuffix = nullptr;
    QLabel* SkimmerImage = nullptr;
  };

  void CreateControls();
  QWidget* CreateButtonBar();
  QWidget* CreateSpotsSetupGroup();
  QWidget* CreateConnectGroup();
  QWidget* CreateShowSpotsGroup();
  QWidget* CreateTuningGroup();
  void CreateSkimmerMenu();
  void ConnectSettingControls();
  void WriteSettings(TQZIniFile& File);

  std::unique_ptr<TSpotMachine> FMachine;
  TVolgaTable FFavoriteSpotsTable;

  QPushButton* CloselButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* ConnectButton = nullptr;
  QCheckBox* LinkToViewsCheckBox = nullptr;
  QSpinBox* SpotFreqDeltaEdit = nullptr;
  QCheckBox* OneSpotPerModeCheckBox = nullptr;
  QCheckBox* StopSpotsOnTXCheckBox = nullptr;
  QCheckBox* HideDupeGeneralSpotsCheckBox = nullptr;
  QCheckBox* HideDupeAlarmSpotsCheckBox = nullptr;
  QCheckBox* HideBeaconSpotsCheckBox = nullptr;
  std::array<TTelnetRow, 3> FTelnetRows;
  QCheckBox* WWWCluster_UseCheckBox = nullptr;
  QCheckBox* WWWCluster_LoadOnceCheckBox = nullptr;
  QSpinBox* WWWCluster_TimeIntervalEdit = nullptr;
  QLineEdit* WWWCluster_SpotSuffixEdit = nullptr;
  // Telnet 1-3, then the web cluster.
  std::array<QComboBox*, 4> FShowSpotsComboBoxes{};
  QSpinBox* CWTuneEdit = nullptr;
  QSpinBox* PhoneTuneEdit = nullptr;
  QSpinBox* DigitalTuneEdit = nullptr;
  QMenu* SkimmerPopupMenu = nullptr;
  QAction* CopyTextMenu = nullptr;
  bool FLoading = false;
};
