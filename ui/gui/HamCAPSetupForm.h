#pragma once
// "Ham CAP setup": what HamCAP shows and how it opens, kept in the view
// settings (section "HamCAPSetup"); read on creation, written by "OK".

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class TQZIniFile;

class THamCAPSetupForm : public QDialog {
public:
  explicit THamCAPSetupForm(TQZIniFile* ViewIni, QWidget* Parent = nullptr);

  QCheckBox* ShowMUFOnChart = nullptr;
  QCheckBox* ShowSunOnMap = nullptr;
  QCheckBox* ShowPathOnMap = nullptr;
  QCheckBox* ShowHamCAPOnTop = nullptr;
  QButtonGroup* OpenWith = nullptr;
  QButtonGroup* MapStyle = nullptr;

  void accept() override;

private:
  TQZIniFile* FViewIni;
};
