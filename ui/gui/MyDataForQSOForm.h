#pragma once
// The own-station data and the colour of a QSO of the log grid:
// `TMyDataForQSOForm` ("My data for QSO") edits the own-station columns of
// the grid's current QSO and saves them without the QSO save actions (no
// upload, no plug-in notice); `TColorQSOForm` ("Color QSO") gives the current
// QSO, or every selected QSO, a display colour. Main thread only.

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TLogDataModule;

// The own-station columns the window edits, in window order.
struct TMyDataColumn {
  const char* Field;
  const char* Label;
  // The key filter mode of the edit (0: keys as typed).
  int KeyFilterMode;
};
extern const TMyDataColumn MyDataColumns[8];

class TMyDataForQSOForm : public QDialog {
public:
  // Edits the QSO KeyField of the active log.
  TMyDataForQSOForm(TLogDataModule& Module, qint64 KeyField, QWidget* Parent = nullptr);

  // MyIOTADBEdit ... MyAntennaDBEdit, in the order of MyDataColumns.
  std::array<QLineEdit*, 8> Edits{};

  // Writes the changed columns (nothing when none changed) and closes.
  void SaveButtonClick();

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void MyIOTAChange();

  TLogDataModule& FModule;
  qint64 FKeyField;
  std::array<QString, 8> FStored;
};

class TColorQSOForm : public QDialog {
public:
  TColorQSOForm(TLogDataModule& Module, qint64 KeyField, QWidget* Parent = nullptr);

  QComboBox* QSOColorComboBox;
  QCheckBox* SelCheckBox;

  // The chosen colour as the log's colour value (0x00BBGGRR).
  int ChosenColor() const;
  void SelectColor(int Value);
  void OKButtonClick();

private:
  TLogDataModule& FModule;
  qint64 FKeyField;
};

// Registers TMyDataForQSOForm with the window factory: it edits the log
// grid's current QSO of the module ModuleOf gives.
void RegisterMyDataForQSOForm(std::function<TLogDataModule*()> ModuleOf);
// Shows "Color QSO" for the grid's current QSO modally.
void ShowColorQSOForm(TLogDataModule& Module, qint64 KeyField, QWidget* Parent);
