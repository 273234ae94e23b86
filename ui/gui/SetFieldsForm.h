#pragma once
// `TSetFieldsForm`, "Set field": binds a QSO entry line field to a log field
// and sets its caption, tab position, tab stop and reset flag, or changes
// the caption of an entry label. The QSO entry fills it and applies what OK
// gives (ui/gui/QSOEntryForm.h); the window only edits values. Main thread.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What the dialog edits: only the caption of a label; caption, tab position
// and tab stop of the call and next-call fields; everything of a line field.
enum TSetFieldKind { sfkLabel, sfkCallField, sfkLineField };

struct TSetFieldValues {
  TSetFieldKind Kind = sfkLineField;
  QString Caption;
  QStringList Fields;  // the field list
  QString Field;       // the selected field
  int TabOrder = 1;
  bool TabStop = true;
  bool ClearField = true;  // "Clear field after save QSO"
};

class TSetFieldsForm : public QDialog {
public:
  explicit TSetFieldsForm(const TSetFieldValues& Values, QWidget* Parent = nullptr);

  // The values as the controls show them.
  TSetFieldValues Values() const;

  QLineEdit* CaptionEdit = nullptr;
  QComboBox* FieldComboBox = nullptr;
  QSpinBox* TabOrderEdit = nullptr;
  QCheckBox* TabStopCheckBox = nullptr;
  QCheckBox* ClearFieldCheckBox = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  TSetFieldKind FKind;
};
