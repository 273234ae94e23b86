#pragma once
// `TContestIDForm`, "ContestID": picks an ADIF contest identifier for a
// QSO's contest name from DATA/ContestADIF.dat. Opened modally by the QSO
// entry and the manual QSO editor on a double click of their contest field.
// Main thread only.

#include <QDialog>

class QTableWidget;

class TContestIDForm : public QDialog {
public:
  // ProgramFolder holds DATA/ContestADIF.dat; a missing file is reported and
  // the list stays empty.
  explicit TContestIDForm(const QString& ProgramFolder, QWidget* Parent = nullptr);

  // The identifier of the current row; set when the dialog closes with OK.
  QString ContestID() const { return FContestID; }
  QTableWidget* Grid() const { return FGrid; }
  // Takes the current row and closes with OK (double click, Enter).
  void ChooseCurrent();

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  QTableWidget* FGrid;
  QString FContestID;
};

// The dialog for the openers: true with the chosen identifier on OK.
bool SelectContestID(const QString& ProgramFolder, QWidget* Parent, QString& ContestID);
