#pragma once
// `TLocLatLonForm`, the Calculator's one window: coordinates to locator and
// back, distance and azimuths by coordinates and by locators, a call's
// country data and flag with its distance from the own locator, degrees
// between their two forms, the own locator (which a GPS receiver can set) and
// the earth form of the distances. Settings in INI/Calculator.ini of the data
// folder. Every group recomputes on each change of its inputs; bad input
// shows in the group's labels and never raises. Main thread only.

#include "calculator/CalcLoc.h"
#include "refdata/gui/GPSSounds.h"
#include "ui/FlagImages.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TGPS;
class TQZIniFile;

class TLocLatLonForm : public QMainWindow {
public:
  TLocLatLonForm(const QString& ProgramFolder, const QString& DataFolder);
  ~TLocLatLonForm() override;

  // "Coordinate -> Locator"
  QLineEdit *LatGrEd, *LatMinEd, *LatSecEd, *LonGrEd, *LonMinEd, *LonSecEd;
  QComboBox* LocLenComboBox;
  QLabel* LocLabel;
  // "Locator -> Coordinate"
  QLineEdit* LocEd;
  QLabel *LatLabel, *LonLabel;
  // "Distance by coordinate"
  QLineEdit *Lat1GrEd, *Lat1MinEd, *Lat1SecEd, *Lon1GrEd, *Lon1MinEd, *Lon1SecEd;
  QLineEdit *Lat2GrEd, *Lat2MinEd, *Lat2SecEd, *Lon2GrEd, *Lon2MinEd, *Lon2SecEd;
  QLabel *DistLabel, *AzimuthToLabel, *AzimuthFromLabel;
  // "Distance by locator"
  QLineEdit *FLocEd, *SLocEd;
  QLabel *DistLabel2, *AzimuthToLabel2, *AzimuthFromLabel2;
  // "Callsign info"
  QLineEdit *CallEdit, *LocatorEdit;
  QLabel *MainPrefL, *PrefixL, *ContL, *WAZL, *ITUL, *UTCL, *LatL, *LonL, *FlagImage, *DisL, *AzTL, *AzFL;
  QPlainTextEdit* CountryM;
  // "Degree, min, sec <-> Degree"
  QLineEdit *GradEdit, *MinEdit, *SecEdit;
  QDoubleSpinBox* DegreeEdit;
  QLabel *ErrorDegreeLabel, *ErrorGMSLabel;
  // "My locator"
  QLineEdit* MyLocEdit;
  QLabel* MyLocatorLabel;
  // "Earth form"
  QGroupBox* FormulaGroup;
  QRadioButton *SphereButton, *EllipsButton, *VincentyButton;
  QComboBox* LanComboBox;
  QLabel* StatusPanels[3];

  // The distance in km of the chosen earth form.
  double GetDistanceByFormula(double Lat1, double Lon1, double Lat2, double Lon2) const;
  // The own locator's position (the centre of its square).
  double LatHome() const;
  double LonHome() const;
  const QString& MyLocator() const { return FMyLocator; }

  // "Connect", "Disconnect", "GPS set".
  void ConnectGPS();
  void DisconnectGPS();
  void ShowGPSSettings();
  TGPS* GPS() const { return FGPS.get(); }

private:
  QWidget* CreateCoordinateGroups();
  QWidget* CreateDistanceGroups();
  QWidget* CreateCallGroup();
  QWidget* CreateOtherGroups();
  void LoadCountryData();
  void CoordinateToLocator();
  void LocatorToCoordinate();
  void DistanceByCoordinate();
  void DistanceByLocator();
  void ShowDistance(bool Valid, const TCoordinate& From, const TCoordinate& To, QLabel* Dist, QLabel* AzTo,
                    QLabel* AzFrom);
  void CallsignInfo();
  void DegMinSecChanged();
  void DegreeChanged();
  void MyLocatorChanged();
  void EarthFormChanged();
  void ShowHelp();

  QString FProgramFolder;
  QString FDataFolder;
  std::unique_ptr<TQZIniFile> FIni;
  QString FMyLocator;
  TFlagImages FFlags;
  TGPSSoundsQt FGPSSounds;
  std::unique_ptr<TGPS> FGPS;
  bool FConverterOn = false;
};
