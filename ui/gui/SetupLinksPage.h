#pragma once
// The CAT link part of the settings dialog's "LogCAT" page: the serial CAT
// emulation and PTT port other programs drive (view settings file) and the
// choice of the port list (main settings file), and the local-network entry
// of the broadcast listener's interface list. Main thread only.

#include <QWidget>

class QCheckBox;
class QComboBox;
class TQZIniFile;

// The baud rates of the CAT port, by stored index.
extern const int LogCATBaudRates[13];

class TSetupLinksPage : public QWidget {
  Q_OBJECT

public:
  // ViewIni may be null: the CAT keys are then neither shown nor written.
  TSetupLinksPage(TQZIniFile& MainIni, TQZIniFile* ViewIni);

  void Load();
  void Save();

  // Appends "Ethernet (<address>)" to the broadcast interface list.
  static void AddEthernetInterface(QComboBox* Interfaces);

private:
  void FillPortLists();

  TQZIniFile& FMainIni;
  TQZIniFile* FViewIni;
  QCheckBox* FAutoCOM = nullptr;
  QCheckBox* FUseLogCAT = nullptr;
  QComboBox* FCATPort = nullptr;
  QComboBox* FBaudRate = nullptr;
  QComboBox* FOperateRadio = nullptr;
  QCheckBox* FUseLogPTT = nullptr;
  QComboBox* FPTTPort = nullptr;
  QComboBox* FPTTControl = nullptr;
};
