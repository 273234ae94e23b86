#pragma once
// The main menu's commands on the objects this composition root owns (the
// radios and the map programs), and the main form's steps it serves: the
// companion programs, the reference databases, the online threads and the
// settings dialog. Zelqo3 hands one of each to its main form. Main thread
// only.

#include "ui/gui/MainForm.h"

class TAppProgramObjects : public TProgramObjects {
public:
  void RadioSetupClosed(int NumberRadio, bool Reopen) override;
  void MapProgramItemToggled(const QString& MenuName) override;
};

class TAppProgramSteps : public TProgramSteps {
public:
  void LoadCWServer(TMainForm& Form) override;
  void LoadSpotServer(TMainForm& Form) override;
  void DeinitSpotServer() override;
  void DeinitCwServer() override;
  void EndCompanionProcesses() override;
  void MapPrograms(bool Start) override;
  bool CreateDataBaseModule() override;
  void FreeDataBaseModule() override;
  void LoadSolarIndexes() override;
  void StartNewVersionCheck(TMainForm& Form) override;
  void StopThreads() override;
  void OpenSettingsDialog(TMainForm& Form, const QString& Prompt) override;
};
