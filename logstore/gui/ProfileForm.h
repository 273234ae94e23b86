#pragma once
// `TProfileForm`, the "Profile" window: creates and edits the station
// profiles of INI/profile.ini (StationProfiles.h). Choosing or typing a name
// loads that profile's fields; "OK" writes them under the name (nothing for
// an empty name); "Cancel" writes nothing. Main thread only.

#include "logstore/StationProfiles.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TQZIniFile;

class TProfileForm : public QDialog {
public:
  // Profiles is INI/profile.ini; MainSettings gives MainSetup/ProfileName,
  // the profile shown first (may be null).
  TProfileForm(TQZIniFile& Profiles, const TQZIniFile* MainSettings, QWidget* Parent = nullptr);

  QComboBox* ProfileNameComboBox;
  // The text fields in the order of ProfileTextKeys.
  std::array<QLineEdit*, 15> TextEdits{};
  QCheckBox* UseGPSCheckBox;
  QCheckBox* SelfViewCheckBox;

  // Fills the fields from the section Name.
  void LoadProfile(const QString& Name);
  void OKButtonClick();

private:
  TStationProfile ProfileOfControls() const;

  TQZIniFile& FProfiles;
};
