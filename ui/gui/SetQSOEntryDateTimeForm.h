#pragma once
// `TSetQSOEntryDateTimeForm`, "Set Date/Time/Band/Mode": the modal window the
// QSO entry shows just before a save when its item "Set date/time/band/mode
// before save QSO" is checked. Created anew for each save and freed after;
// the entry reads the editors below after an accepted exec(). Main thread.

#include "ui/QSOEntryDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class TFloatSpinEditQZ;
class TQZIniFile;

class TSetQSOEntryDateTimeForm : public QDialog {
public:
  // ViewSettings keeps the position and "Last QSO date/time" (may be null).
  TSetQSOEntryDateTimeForm(const TQSOEntryDateTimeSource& Source, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TSetQSOEntryDateTimeForm() override;

  QDateEdit* DateBeginEdit;
  QTimeEdit* TimeBeginEdit;
  QDateEdit* DateEndEdit;
  QTimeEdit* TimeEndEdit;
  QCheckBox* LastQSOCheckBox;
  TFloatSpinEditQZ* FreqEdit;
  QListWidget* FreqListBox;
  QComboBox* BandEdit;
  QComboBox* ModeEdit;
  QComboBox* SubModeEdit;
  QPushButton* OKButton;

  // What the editors hold now (read after an accepted exec()).
  TQSOEntryDateTimeValues Values() const;

  // The frequency list over the frequency field (Ctrl in the field).
  void ShowFreqList();
  // Enter or a click in the list: takes the selected entry as frequency.
  void FreqListChoose();
  void HideFreqList();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void BuildControls();
  void FillLists();
  void ApplyValues(const TQSOEntryDateTimeValues& Values);
  void FreqChanged();
  void FillSubModes();
  bool FilterFreqListKey(QKeyEvent* Event);

  TQSOEntryDateTimeSource FSource;
  TQZIniFile* FViewSettings;
};
