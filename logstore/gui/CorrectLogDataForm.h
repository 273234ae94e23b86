#pragma once
// `TCorrectLogDataForm`, the "Correct log data" window: a choice of ten
// corrections of the active log. Items 0-5 run main-form commands; items
// 6-9 run their own batch (LogCorrections.h) after "Only selected QSO?" in
// the wait window; the new mode of "Edit Mode/SubMode" is asked through the
// module's questions. Main thread only.

#include "logstore/LogCorrections.h"

#include <QDialog>

class QButtonGroup;
class TLogDataModule;

class TCorrectLogDataForm : public QDialog {
  Q_OBJECT

public:
  explicit TCorrectLogDataForm(TLogDataModule& Module, QWidget* Parent = nullptr);

  // The radio group "Select action"; the id of a button is its item.
  QButtonGroup* ActionGroup;

  // Runs the chosen item; the window closes with OK unless the operator
  // cancelled a question.
  void OKButtonClick();

signals:
  // Items 0-5: run the main form's hot-key command IdKey.
  void MainHotKeyRequested(int IdKey);

private:
  bool RunOwnBatch(TCorrectLogItem Item, const QString& Caption);

  TLogDataModule& FModule;
};
