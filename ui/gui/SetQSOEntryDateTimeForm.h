#pragma once
// `TSetQSOEntryDateTimeForm`, "Set Date/Time/Band/Mode": the modal window the
// QSO entry shows just before a save when its item "Set date/time/band/mode
// before save QSO" is checked. Created anew for each save and freed after;
// the entry reads the editors below after an accepted exec(), which only
// a possible date and time end in. Main thread.

#include "ui/QSOEntryDialogs.h"

#include <QDialog>
#include <QLineEdit>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class TFloatSpinEditQZ;
class TQZIniFile;

// A date or time typed into the fixed mask of its format ("__.__.____").
// Unlike QDateEdit it keeps an impossible value as typed (31.02.2026,
// 25:99) instead of quietly turning it into another one, so the dialog can
// refuse it by name.
class TMaskedDateTimeEdit : public QLineEdit {
public:
  TMaskedDateTimeEdit(const QString& Format, QWidget* Parent);
  // The text names a real day or time of day.
  virtual bool HoldsValue() const = 0;
  // "date" or "time", for the refusal.
  virtual QString KindName() const = 0;

protected:
  QString FFormat;
};

// date() and setDate() as QDateEdit has them; date() is invalid while the
// text names no real day.
class TMaskedDateEdit : public TMaskedDateTimeEdit {
public:
  using TMaskedDateTimeEdit::TMaskedDateTimeEdit;
  void setDate(const QDate& Date);
  QDate date() const;
  bool HoldsValue() const override { return date().isValid(); }
  QString KindName() const override { return QStringLiteral("date"); }
};

// time() and setTime() as QTimeEdit has them.
class TMaskedTimeEdit : public TMaskedDateTimeEdit {
public:
  using TMaskedDateTimeEdit::TMaskedDateTimeEdit;
  void setTime(const QTime& Time);
  QTime time() const;
  bool HoldsValue() const override { return time().isValid(); }
  QString KindName() const override { return QStringLiteral("time"); }
};

class TSetQSOEntryDateTimeForm : public QDialog {
public:
  // ViewSettings keeps the position and "Last QSO date/time" (may be null).
  TSetQSOEntryDateTimeForm(const TQSOEntryDateTimeSource& Source, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TSetQSOEntryDateTimeForm() override;

  TMaskedDateEdit* DateBeginEdit;
  TMaskedTimeEdit* TimeBeginEdit;
  TMaskedDateEdit* DateEndEdit;
  TMaskedTimeEdit* TimeEndEdit;
  QCheckBox* LastQSOCheckBox;
  TFloatSpinEditQZ* FreqEdit;
  QListWidget* FreqListBox;
  QComboBox* BandEdit;
  QComboBox* ModeEdit;
  QComboBox* SubModeEdit;
  QPushButton* OKButton;

  // What the editors hold now (read after an accepted exec()).
  TQSOEntryDateTimeValues Values() const;

  // OK and Enter: an impossible date or time is refused with a message that
  // names its field, and the window stays open with that field focused.
  void accept() override;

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
