#pragma once
// Selecting, opening and closing a contest configuration: the steps the
// contest window runs, kept apart from the window so they run without one.
// The window supplies its captions and boxes through TContestView; what
// lies above the contest layer (the log switch, the spot server and the spot
// machine) comes through TContestHooks, set at start-up. Main thread only.

#include "contest/ContestDataModule.h"
#include "contest/ContestPluginLibrary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TQZIniFile;

class TContestView {
public:
  virtual ~TContestView() = default;
  virtual void SetContestCaption(const QString& Caption) = 0;
  virtual void FillModeBox(const QStringList& Modes) = 0;
  virtual void FillBandBox(const QStringList& Bands) = 0;
  // An empty Sent hides the sent-exchange edit, an empty Rcv2 the second
  // received edit.
  virtual void SetExchangeLabels(const QString& Sent, const QString& Rcv1, const QString& Rcv2) = 0;
  // The window's own steps at the end of an open (grid, score and worked
  // windows, band-change state, call edit, change handlers) and at the
  // start of a close.
  virtual void ContestOpenedInView() {}
  virtual void ContestClosingInView() {}
};

struct TContestHooks {
  // A command to the spot server ("CONTEST_ON", ...).
  std::function<void(const QString& Command)> SendToSpotServer;
  // The open log database file and log name.
  std::function<QString()> OpenDataBaseName;
  std::function<QString()> OpenLogName;
  // Opens the database (when it differs) and selects the log; busy state
  // included.
  std::function<void(const QString& DataBase, const QString& Log)> SwitchToLog;
  // The spot machine: reconnect after an open; close and clear its spots.
  std::function<void()> ReconnectSpots;
  std::function<void()> CloseSpots;
};
TContestHooks& ContestHooks();

inline const QString DefaultContestName = QStringLiteral("contest_default");

class TContestSession {
public:
  // ProgramFolder holds Contests/ with the plug-ins.
  TContestSession(TContestView& View, QString ProgramFolder);
  ~TContestSession();
  TContestSession(const TContestSession&) = delete;
  TContestSession& operator=(const TContestSession&) = delete;

  // False, with a message, when the name is not allowed or its folder
  // cannot be made; the selection then stays as it was.
  bool SetContestCfgName(const QString& Name);
  // True when the contest is open afterwards.
  bool OpenContest(bool OpenLastContest);
  void CloseContest();

  QString ContestCfgName() const { return FContestCfgName; }
  // <data folder>Contests/<name>/
  QString ConfigurationFolder() const;
  TQZIniFile* ContestSetupFile() const { return FContestSetupFile.get(); }
  TContestPluginLibrary& Plugin() { return FPlugin; }
  TContestDataModule& DataModule() { return FDataModule; }
  int DupeAfter() const { return FDupeAfter; }
  int QSONumber() const { return FQSONumber; }
  void SetQSONumber(int Value) { FQSONumber = Value > 0 ? Value : 1; }

private:
  bool MakeConfigurationFolder() const;
  void SwitchToRememberedLog();
  void RememberOpenLog();
  bool LoadPlugin();
  bool ReadContestDescription();
  bool ReadBands();
  bool ReadMultKinds();
  void FailOpen(const QString& Text);

  TContestView& FView;
  QString FProgramFolder;
  QString FContestCfgName;
  std::unique_ptr<TQZIniFile> FContestSetupFile;
  TContestPluginLibrary FPlugin;
  TContestDataModule FDataModule;
  int FDupeAfter = 0;
  int FQSONumber = 1;
};

// Lines of a plug-in list (LF, CR LF or CR), empty trailing lines dropped.
QStringList PluginListLines(const QString& Text);
