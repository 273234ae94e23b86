#pragma once
// "Setup for external programs": one page per decoder program with the
// settings its link reads (the program's section of the main settings), the
// auto-start flag of the view the page names, and which radio serves the
// programs. "Save" and "OK" write every page and tell both radios.

#include "ui/ExtProgSetup.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TQZIniFile;

class TExtProgSetupFrame : public QWidget {
public:
  TExtProgSetupFrame(const TExtProgPageLayout& Layout, QWidget* Parent);

  // CurrentView: the live settings of the current view, which keep the
  // auto-start flag when the page names no other view.
  void RestoreData(const TQZIniFile& MainIni, TQZIniFile& CurrentView);
  void SaveData(TQZIniFile& MainIni) const;
  const TExtProgPageLayout& Layout() const { return FLayout; }

  QLineEdit* ExePathEdit = nullptr;
  QLineEdit* ExeParamEdit = nullptr;
  QCheckBox* UseModeCheckBox = nullptr;
  QCheckBox* UseFreqCheckBox = nullptr;
  QComboBox* ViewComboBox = nullptr;
  QCheckBox* AutoStartCheckBox = nullptr;
  QCheckBox* AutoCloseCheckBox = nullptr;
  QCheckBox* StayOnTopCheckBox = nullptr;
  QCheckBox* CheckAlreadyRunCheckBox = nullptr;
  QComboBox* RadioModeComboBox = nullptr;
  QLineEdit* CustomCATCommandEdit = nullptr;
  QLineEdit* BeforeOpenCATCommandEdit = nullptr;
  QLineEdit* AfterCloseCATCommandEdit = nullptr;
  QButtonGroup* InterfaceGroup = nullptr;
  QSpinBox* PortEdit = nullptr;
  QCheckBox* MulticastCheckBox = nullptr;
  QLineEdit* MulticastIPEdit = nullptr;
  QCheckBox* RebroadcastCheckBox = nullptr;
  QLineEdit* RebroadcastIPEdit = nullptr;
  QSpinBox* RebroadcastPortEdit = nullptr;

private:
  QWidget* ProgramBox();
  QWidget* LinkBox();
  QWidget* UdpBox();
  void BrowseProgram();
  void ShowAutoStart();

  TExtProgPageLayout FLayout;
  TQZIniFile* FCurrentView = nullptr;
};

class TExtProgSetupForm : public QDialog {
public:
  // Opens on the page of Program (the first page for none).
  TExtProgSetupForm(TQZIniFile& MainIni, TQZIniFile& ViewIni, const QString& Program, QWidget* Parent = nullptr);

  QTabWidget* PageControl = nullptr;
  QComboBox* UseRadioComboBox = nullptr;
  std::vector<TExtProgSetupFrame*> Frames;

  // Writes every page and the radio choice, saves the settings and tells
  // both radios.
  void SaveAll();
  void accept() override;

private:
  TQZIniFile& FMainIni;
  TQZIniFile& FViewIni;
};
