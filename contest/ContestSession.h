#pragma once
// Selecting, opening and closing a contest configuration: the steps the
// contest window runs, kept apart from the window so they run without one.
// The window supplies its captions and boxes through TContestView, the
// program its open log through TContestLogPeer; the spot server and the spot
// machine follow the session's signals. Main thread only.

#include "contest/ContestDataModule.h"
#include "contest/ContestPluginLibrary.h"

#include "contest/statistic/SelectPeriodUnit.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TLogDataModule;
class TQSOSave;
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

// What the contest asks of the program about its log; app/ implements it.
// Main thread only.
class TContestLogPeer {
public:
  virtual ~TContestLogPeer() = default;
  // The open log's data module and its QSO save; null while there is none.
  virtual TLogDataModule* Module() = 0;
  virtual TQSOSave* Save() = 0;
  // The first log searched for previous QSOs; the open log when empty.
  virtual QString SearchLog() = 0;
  // The logs and the date period a recalculation covers; the open log and
  // no period when empty.
  virtual QStringList RecalculateLogs() = 0;
  virtual TDatePeriod RecalculatePeriod() = 0;
};

inline const QString DefaultContestName = QStringLiteral("contest_default");

class TContestSession : public QObject {
  Q_OBJECT

public:
  // ProgramFolder holds Contests/ with the plug-ins.
  TContestSession(TContestView& View, TContestLogPeer& Log, QString ProgramFolder);
  ~TContestSession() override;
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
  TContestLogPeer& Log() { return FLog; }

signals:
  // A command for the spot server ("CONTEST_ON", "CONTEST_MODES=...",
  // "CONTEST_OFF").
  void SpotServerCommand(const QString& Command);
  // A contest was opened: the spot machine connects again.
  void Opened();
  // The open contest is closing: the spot machine closes and drops its
  // spots.
  void Closing();

private:
  bool MakeConfigurationFolder() const;
  void SwitchToRememberedLog();
  QString OpenDataBaseName();
  QString OpenLogName();
  void RememberOpenLog();
  bool LoadPlugin();
  bool ReadContestDescription();
  bool ReadBands();
  bool ReadMultKinds();
  void FailOpen(const QString& Text);

  TContestView& FView;
  TContestLogPeer& FLog;
  QString FProgramFolder;
  QString FContestCfgName;
  std::unique_ptr<TQZIniFile> FContestSetupFile;
  TContestPluginLibrary FPlugin;
  TContestDataModule FDataModule;
  int FDupeAfter = 0;
  int FQSONumber = 1;
};

// Opens DataBase when it is not Module's open one and makes Log the open
// log, with the program busy meanwhile.
void SwitchToLog(TLogDataModule& Module, const QString& DataBase, const QString& Log);

// Lines of a plug-in list (LF, CR LF or CR), empty trailing lines dropped.
QStringList PluginListLines(const QString& Text);
