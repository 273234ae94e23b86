#pragma once
// Recording fakes of the program's steps of the main form: each step hands
// its name (and its argument, after ":") to Record, so a test sees the order
// of the steps of subsystems that are not built. The reference databases
// count as made, as a working program's do; a test that builds the spot
// server or the reference databases has them run for real as well. And an answer to the start-up's
// log selection.

#include "app/LogStoreHooks.h"
#include "app/SpotHooks.h"
#include "ui/gui/ProgramLinks.h"
#include "ui/gui/SelectLogForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>

using TRecordHook = std::function<void(const QString& Name)>;

class TRecordingSteps final : public TProgramSteps {
public:
  explicit TRecordingSteps(TRecordHook Record) : FRecord(std::move(Record)) {}

  // ClusterRelay beside the program starts and stops as in Zelqo3.
  bool RealSpotServer = false;
  // The real reference and user databases of the data folder.
  bool RealReferenceDataBases = false;

  void LoadCWServer(TMainForm&) override { Record("LoadCWServer"); }
  void LoadSpotServer(TMainForm& Form) override
  {
    Record("LoadSpotServer");
    if (RealSpotServer) {
      ::LoadSpotServer(Form);
    }
  }
  void DeinitSpotServer() override
  {
    Record("DeinitSpotServer");
    if (RealSpotServer) {
      ::DeinitSpotServer();
    }
  }
  void DeinitCwServer() override { Record("DeinitCwServer"); }
  void EndCompanionProcesses() override
  {
    Record("EndCompanionProcesses");
    if (RealSpotServer) {
      ::DeinitSpotServer();
    }
  }
  void MapPrograms(bool Start) override { Record(Start ? "MapPrograms:true" : "MapPrograms:false"); }
  bool CreateDataBaseModule() override
  {
    Record("CreateDataBaseModule");
    return !RealReferenceDataBases || CreateReferenceDataBases();
  }
  void FreeDataBaseModule() override
  {
    Record("FreeDataBaseModule");
    if (RealReferenceDataBases) {
      FreeReferenceDataBases();
    }
  }
  void LoadSolarIndexes() override { Record("LoadSolarIndexes"); }
  void StartNewVersionCheck(TMainForm&) override { Record("StartNewVersionCheck"); }
  void StopThreads() override { Record("StopThreads"); }
  void OpenSettingsDialog(TMainForm&, const QString& Prompt) override
  {
    FRecord(QStringLiteral("OpenSettingsDialog:") + Prompt);
  }

private:
  void Record(const char* Name) const { FRecord(QString::fromLatin1(Name)); }

  TRecordHook FRecord;
};

// The operator of a working program chooses a log in the start-up's log
// selection: here the new log "Log", each time the window comes up while
// this object lives. Record hears "LogSelection" when it does.
class TLogSelectionAnswer {
public:
  explicit TLogSelectionAnswer(TRecordHook Record) : FRecord(std::move(Record))
  {
    FPoll.setInterval(20);
    QObject::connect(&FPoll, &QTimer::timeout, [this] {
      auto* form = dynamic_cast<TSelectLogForm*>(QApplication::activeModalWidget());
      if (form != nullptr && form->isVisible()) {
        FRecord(QStringLiteral("LogSelection"));
        form->NewLogNameEdit->setText(QStringLiteral("Log"));
        form->OpenButton->click();
      }
    });
    FPoll.start();
  }

private:
  TRecordHook FRecord;
  QTimer FPoll;
};
