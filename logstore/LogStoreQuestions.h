#pragma once
// What the log store asks of the layers above it while it saves, shows and
// moves through QSOs (the contest window, the radios, the frequency display,
// the log grid, the wait window, the dialogs, the QSL-manager window), and
// what the program hands to whoever builds the log store's objects so that
// the layers above hear their signals. The program implements both once;
// tests use fakes. Asked and called on the main thread only, never from
// inside a write that waits for a person.

#include <QString>

class QWidget;
class TLogDataModule;
class TLogDataSet;
class TQSOSave;
struct TModeChange;

class TLogStoreQuestions {
public:
  virtual ~TLogStoreQuestions() = default;
  virtual bool ContestWindowOpen() = 0;
  // The active radio: 1 or 2.
  virtual int ActiveRadioNumber() = 0;
  // The one frequency text of all windows (MHz), and its parsing; a text
  // that holds no frequency is 0.
  virtual QString FreqText(double FreqMHz) = 0;
  virtual double FreqOfText(const QString& Text) = 0;
  // The log grid exists and its country-name item is checked.
  virtual bool CountryNamesShown() = 0;
  // A grid shows the calculated column (MemberOf, Clubs) of DataSet.
  virtual bool CalculatedColumnShown(const TLogDataSet& DataSet, const QString& Column) = 0;
  // After a cursor move: when the log grid is the active window it becomes
  // the form of the active call with Action; true then.
  virtual bool LogGridTakesCursor(int Action) = 0;
  // The wait window of long log work (dupe removal, statistics, exports): a
  // new total of steps; one step with its text, true when the operator
  // pressed its break button; closing it.
  virtual void StartProgress(int Total) = 0;
  virtual bool StepProgress(const QString& Text) = 0;
  virtual void HideProgress() = 0;
  // A combined download of service confirmations is running.
  virtual bool CombinedDownloadRunning() = 0;
  // The mode dialog of the mode correction over Parent: fills Modes, true on
  // OK.
  virtual bool AskModeChange(TModeChange& Modes, QWidget* Parent) = 0;
  // The QSL-manager window: the call the program works with now (QSO entry,
  // contest, grid); the date of a look-up (today while the QSO entry or the
  // contest window owns the active call, else the date of the log's current
  // QSO, as a whole day number); the database and table choice over Parent
  // (false when none was chosen); the value dialog (false when cancelled).
  virtual QString CurrentCall() = 0;
  virtual double ManagerLookupDate() = 0;
  virtual bool SelectBaseAndTable(QWidget* Parent, const QString& Filter, QString& BaseName, QString& TableName) = 0;
  virtual bool InputValue(const QString& Prompt, const QString& Caption, QString& Text) = 0;
};

// The answers when nobody above asks to be asked: no contest window, radio 1,
// the frequency as plain MHz, no grid, no wait window, no download, no
// dialogs, no active call and today's date. Fakes derive from it.
class TNoLogStoreAnswers : public TLogStoreQuestions {
public:
  bool ContestWindowOpen() override { return false; }
  int ActiveRadioNumber() override { return 1; }
  QString FreqText(double FreqMHz) override;
  double FreqOfText(const QString& Text) override;
  bool CountryNamesShown() override { return false; }
  bool CalculatedColumnShown(const TLogDataSet&, const QString&) override { return false; }
  bool LogGridTakesCursor(int) override { return false; }
  void StartProgress(int) override {}
  bool StepProgress(const QString&) override { return false; }
  void HideProgress() override {}
  bool CombinedDownloadRunning() override { return false; }
  bool AskModeChange(TModeChange&, QWidget*) override { return false; }
  QString CurrentCall() override { return {}; }
  double ManagerLookupDate() override;
  bool SelectBaseAndTable(QWidget*, const QString&, QString&, QString&) override { return false; }
  bool InputValue(const QString&, const QString&, QString&) override { return false; }
};

// Connects the layers above to the signals of the log store's objects as
// they are made: the module once it exists, the save once it exists.
// Questions answers for both.
class TLogStoreLinks {
public:
  virtual ~TLogStoreLinks() = default;
  virtual TLogStoreQuestions& Questions() = 0;
  virtual void ConnectModule(TLogDataModule& Module) = 0;
  virtual void ConnectSave(TQSOSave& Save) = 0;
};
