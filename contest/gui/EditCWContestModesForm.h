#pragma once
// `TEditCWContestModesForm`, "Edit CW Contest modes..": the CW texts the CW
// window sends in the contest window's Enter/Space mode, in the CQ (run) and
// SP (search and pounce) styles, from the CW macro file. Shows the stored
// texts (the defaults for missing keys); OK writes them all, Cancel nothing.
// Main thread.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TQZIniFile;

class TEditCWContestModesForm : public QDialog {
public:
  static constexpr int EditCount = 9;
  static constexpr int CheckCount = 2;

  // MacroFile: the CW macro file; null shows the defaults and saves nothing.
  explicit TEditCWContestModesForm(TQZIniFile* MacroFile, QWidget* Parent = nullptr);

  // Writes every text and check to the macro file.
  void Save();

  // ContestCQEdit1 ... ContestCQEdit5, then ContestSPEdit1 ... ContestSPEdit4.
  QLineEdit* Edits[EditCount] = {};
  // ContestSPSaveCheckBox, ContestSPSaveAltCheckBox.
  QCheckBox* Checks[CheckCount] = {};

private:
  TQZIniFile* const FMacroFile;
};
