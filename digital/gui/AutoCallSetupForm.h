#pragma once
// `TAutoCallSetupForm`, the "Auto Call setup" dialog: the wanted country
// statuses of the auto call and the call alarm list (masks like "W1??"),
// kept in section `AutoCallSetup` of the view settings. Saving writes the
// settings file at once and reloads the program-wide mask and list. Modal,
// main thread.

#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;
class TQZIniFile;

class TAutoCallSetupForm : public QDialog {
public:
  // IniFile: the view settings (null: the program's).
  explicit TAutoCallSetupForm(QWidget* Parent = nullptr, TQZIniFile* IniFile = nullptr);

  QListWidget* CallsListBox() const { return FCallsListBox; }
  QCheckBox* StatusCheckBox(int Index) const { return FChecks[size_t(Index)]; }
  // "Add call" with the call already asked for.
  void AddCall(const QString& Call);
  void Save();

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void Load();
  void CreateListMenu();
  void AddLinesFromFile(bool Replace);
  void SaveToFile();
  QStringList Calls() const;

  TQZIniFile* FIniFile;
  std::vector<QCheckBox*> FChecks;
  QListWidget* FCallsListBox = nullptr;
};
