#pragma once
// `TEditCWModesForm`, the editor of the DXpedition and DX-hunter templates
// of the CW macro file: filled on show, written back on OK; Cancel writes
// nothing. Main thread.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TQZIniFile;

class TEditCWModesForm : public QDialog {
  Q_OBJECT
public:
  TEditCWModesForm(TQZIniFile* MacroFile, QWidget* Parent = nullptr);

  void Save();

  QLineEdit* Edits[8] = {};
  QCheckBox* DXhunterSaveCheckBox = nullptr;

private:
  TQZIniFile* const FMacroFile;
};
