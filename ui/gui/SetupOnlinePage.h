#pragma once
// The account fields of the settings dialog: the logins of the online
// logbook, QSL and callbook services (in the QSL-service file, which is the
// view's settings file when "Save data of QSL-service in View" is checked)
// and the e-mail account (main settings file). Passwords, codes and keys are
// masked on screen and go through Utils/ProtectedData: a value still stored
// in plain text is read as it stands and written back protected on save.
// Main thread only.

#include <QWidget>

#include <vector>

class QCheckBox;
class TQZIniFile;

enum TAccountFieldKind { afText, afSecret, afFlagOff, afFlagOn };

struct TAccountField {
  const char* Section;
  const char* Key;
  const char* Caption;
  TAccountFieldKind Kind;
};

class TSetupAccountsPage : public QWidget {
  Q_OBJECT

public:
  // The LoTW/eQSL/HRDLog page's accounts with the "Save in View" switch.
  static TSetupAccountsPage* NewServicesPage(TQZIniFile& MainIni, TQZIniFile* ViewIni);
  // The e-mail account's login and password.
  static TSetupAccountsPage* NewEMailPage(TQZIniFile& MainIni);

  void Load();
  // Writes the switch first, then every field to the file it names.
  void Save();

private:
  TSetupAccountsPage(const std::vector<TAccountField>& Fields, TQZIniFile& MainIni, TQZIniFile* ViewIni,
                     bool WithViewSwitch);
  TQZIniFile& Store() const;

  std::vector<TAccountField> FFields;
  std::vector<QWidget*> FControls;
  TQZIniFile& FMainIni;
  TQZIniFile* FViewIni;
  QCheckBox* FSaveInView = nullptr;
};
