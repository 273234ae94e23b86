#pragma once
// `TCorrectLogDataForm`, the "Correct log data" window: a choice of ten
// corrections of the active log. Items 0-5 run main-form commands; items
// 6-9 run their own batch (LogCorrections.h) after "Only selected QSO?" in
// the wait window. Main thread only.

#include "logstore/LogCorrections.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class TLogDataModule;

// What the window asks of the main form.
struct TCorrectLogDataHooks {
  // Runs a hot-key command of the main form.
  std::function<void(int IdKey)> MainHotKey;
  // The mode dialog: fills Modes and answers true on OK.
  std::function<bool(TModeChange& Modes, QWidget* Parent)> AskModeChange;
};
TCorrectLogDataHooks& CorrectLogDataHooks();

class TCorrectLogDataForm : public QDialog {
public:
  explicit TCorrectLogDataForm(TLogDataModule& Module, QWidget* Parent = nullptr);

  // The radio group "Select action"; the id of a button is its item.
  QButtonGroup* ActionGroup;

  // Runs the chosen item; the window closes with OK unless the operator
  // cancelled a question.
  void OKButtonClick();

private:
  bool RunOwnBatch(TCorrectLogItem Item, const QString& Caption);

  TLogDataModule& FModule;
};
