#pragma once
// `TAreasForm`, the "Primary and secondary areas" browser: the entities with
// states, the states of the chosen entity and the counties of the current
// state. Opened by the main form's menu; main thread only. It reads the area
// tables (logstore/StateCounty.h) and keeps only the chosen entity, as
// AreasForm/Country of the main settings.

#include <QDialog>

class QComboBox;
class QTableWidget;
class TQZIniFile;

class TAreasForm : public QDialog {
public:
  // MainSettings may be null (the chosen entity is not kept then).
  explicit TAreasForm(TQZIniFile* MainSettings, QWidget* Parent = nullptr);

  QComboBox* CountryComboBox;
  QTableWidget* PrimaryAreasGrid;
  QTableWidget* SecondaryAreasGrid;

  // The states of the entity named in CountryComboBox.
  void ShowCountryAreas();
  // The counties of the current state.
  void ShowStateCounties();

protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

private:
  TQZIniFile* FMainSettings;
};
