#pragma once
// The settings dialog's pages for the digital-mode window ("Digital setup"),
// the map colours ("Maps") and the rotators ("Rotors"), and the band maps'
// position-line division on "Time life spots". The waterfall speed, the
// position-line division, the map colours on Apply or Reset and every rotor
// change act and are stored at once; the rest is written on OK. Main thread.

#include "Utils/ColorFontText.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TQZIniFile;

class TSetupDigitalPage : public QWidget {
public:
  // ViewIni may be null: the page is then greyed and writes nothing.
  TSetupDigitalPage(TQZIniFile* ViewIni, const QString& DataFolder);

  void Load();
  void Save();

  QCheckBox* NotChangeTrxMode = nullptr;
  QGroupBox* ModeBox = nullptr;
  QCheckBox* DigitalModesAsSSB = nullptr;
  QCheckBox* SSBChangeFromBMinDig = nullptr;
  QCheckBox* SSBinDigAsUSB = nullptr;
  QCheckBox* DigChangeFromBM = nullptr;
  QCheckBox* DigAlwaysDIG_U = nullptr;
  QComboBox* Engine = nullptr;
  QSpinBox* SDCPort = nullptr;
  QSpinBox* WaterfallSpeed = nullptr;

private:
  QString MMVariFileName() const;
  void UpdateModeBoxes();
  void UpdateEngine();
  void WaterfallSpeedChanged(int Value);

  TQZIniFile* FViewIni;
  QString FDataFolder;
  QLineEdit* FBeforeOpen = nullptr;
  QLineEdit* FAfterClose = nullptr;
  QLineEdit* FCommandDeliver = nullptr;
  QLabel* FSDCPortLabel = nullptr;
  QSpinBox* FDigitalOffset = nullptr;
  QCheckBox* FCOMFSK = nullptr;
  QCheckBox* FCOMFSKInvert = nullptr;
};

class TSetupMapsPage : public QWidget {
public:
  explicit TSetupMapsPage(TQZIniFile& MainIni);

  void Load();
  // Writes the six colours (OK does this too).
  void Save();
  // "Apply": writes them and redraws the maps.
  void Apply();
  // "Reset": the default colours but Out map, then Apply.
  void Reset();

  static constexpr int ColorCount = 6;
  std::array<QPushButton*, ColorCount> ColorButtons{};
  std::array<TColor, ColorCount> Colors{};

private:
  void ShowColor(int Index);
  void ChooseColor(int Index);

  TQZIniFile& FMainIni;
};

class TSetupRotorsPage : public QWidget {
public:
  explicit TSetupRotorsPage(TQZIniFile& MainIni);

  // Reads "Link to Views" and fills the list; the check box acts only from
  // here on.
  void Load();
  void FillList();
  void AddRotor();
  void EditRotor();
  void DeleteRotor();

  QCheckBox* LinkToViews = nullptr;
  QTreeWidget* List = nullptr;

private:
  void LinkToViewsClick();
  void EditSection(const QString& Section);
  void ReloadRotors();

  TQZIniFile& FMainIni;
  QPushButton* FAdd = nullptr;
  QPushButton* FEdit = nullptr;
  QPushButton* FDelete = nullptr;
};
