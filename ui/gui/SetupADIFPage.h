#pragma once
// The page "ADIF setup" of the settings dialog: per log field the ADIF names
// read on import and written on export and the two export switches, in a
// grid whose rows can be changed but not added or deleted. The dialog saves
// it to INI/ADIF.ini on OK and has the field model read it again; the menu
// saves it to or loads it from another file. Main thread only.

#include "ui/SetupSettings.h"

#include <QWidget>

class QTableWidget;

class TSetupADIFPage : public QWidget {
  Q_OBJECT

public:
  explicit TSetupADIFPage(const QString& DataFolder, QWidget* Parent = nullptr);

  void LoadFromFile(const QString& FileName);
  bool SaveToFile(const QString& FileName) const;
  TADIFMapping Rows() const;
  QTableWidget* Grid() const { return FGrid; }

private:
  void ShowRows(const TADIFMapping& Rows);
  void SaveMenuClick();
  void LoadMenuClick();

  QString FDataFolder;
  QTableWidget* FGrid = nullptr;
  TADIFMapping FRows;
};
