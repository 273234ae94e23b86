#pragma once
// `TStateCountyListForm`, the "State or County list" picker, and
// `SelectStateCountyCode`, which creates, runs and frees it to choose one
// state or county code of an entity. The QSO entry, the QSO editor and the
// callbook windows call it; main thread only. It only reads the area tables
// (logstore/StateCounty.h).

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;
class TSqlStatement;

// What the picker lists.
enum : int { sckState = 0, sckCounty = 1 };

class TStateCountyListForm : public QDialog {
public:
  explicit TStateCountyListForm(QWidget* Parent = nullptr);

  QTableWidget* StateCountyGrid;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // The code to select first, and what is listed (sckState or sckCounty).
  QString CodeValue;
  int ShowStateCounty = sckState;

  // Fills the grid with the code and description columns of every row of
  // DataSet.
  void LoadRows(TSqlStatement& DataSet, int CodeColumn, int DescriptionColumn);
  // The code of the current row; empty when the list is empty.
  QString SelectedCode() const;

protected:
  void showEvent(QShowEvent* Event) override;
};

// The picker of Kind (sckState or sckCounty) for MainPref (and State for
// counties). Nothing happens without MainPref, nor for counties without
// State. OK or a double click sets Code to the chosen row's code; Cancel
// leaves it.
void SelectStateCountyCode(const QString& MainPref, const QString& State, QString& Code, int Kind);
