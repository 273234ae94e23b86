#pragma once
// `TSelectProfileForm`, "Select active profile": the station profiles of
// INI/profile.ini and "<none>", for the profile of a band-plan segment. OK or
// a double click takes the selected item; Cancel gives no result. Main thread.

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

class TSelectProfileForm : public QDialog {
public:
  // Profiles: the section names of INI/profile.ini; Current: the segment's
  // profile, empty for none.
  TSelectProfileForm(const QStringList& Profiles, const QString& Current, QWidget* Parent = nullptr);

  QListWidget* ProfilesList;
  // The result after OK: the chosen profile, or UseProfile false and an
  // empty name for "<none>".
  QString ProfileName;
  bool UseProfile = false;

  void TakeSelection();
};
