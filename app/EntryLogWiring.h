#pragma once
// Connects the QSO entry, the log store's save and cursor actions and the
// station data to the windows that serve them: the log grid, the
// manual editor, the QSL-manager and internal-callbook windows, the cluster
// window's favourites, the e-mail window and the main window's caption and
// GPS command. Main thread only.

#include "logstore/LogStoreQuestions.h"

class TQSOEntryForm;

// Called once at start-up, before the main form is created.
void RegisterEntryLogWiring();

// The program's answers to the log store's questions and its connections to
// the log module's and the save's signals, handed to the main form, which
// makes both.
class TProgramLogStoreLinks : public TLogStoreLinks, public TLogStoreQuestions {
public:
  TLogStoreQuestions& Questions() override { return *this; }
  void ConnectModule(TLogDataModule& Module) override;
  void ConnectSave(TQSOSave& Save) override;

  bool ContestWindowOpen() override;
  int ActiveRadioNumber() override;
  QString FreqText(double FreqMHz) override;
  double FreqOfText(const QString& Text) override;
  bool CountryNamesShown() override;
  bool CalculatedColumnShown(const TLogDataSet& DataSet, const QString& Column) override;
  bool LogGridTakesCursor(int Action) override;
  void StartProgress(int Total) override;
  bool StepProgress(const QString& Text) override;
  void HideProgress() override;
  bool CombinedDownloadRunning() override;
  bool AskModeChange(TModeChange& Modes, QWidget* Parent) override;
  QString CurrentCall() override;
  double ManagerLookupDate() override;
  bool SelectBaseAndTable(QWidget* Parent, const QString& Filter, QString& BaseName, QString& TableName) override;
  bool InputValue(const QString& Prompt, const QString& Caption, QString& Text) override;
};

// A new entry's signals: its call changes and activation reach the active
// call, its call text the partial-call window, its spots the spot machine
// and the cluster window's favourites, its callbook saves the open internal
// callbook, its state and county key the statistic window.
void ConnectQSOEntry(TQSOEntryForm& Entry);
