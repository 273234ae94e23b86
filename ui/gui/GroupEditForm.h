#pragma once
// `TGroupEditForm`, "Group edit": a stack of `TGroupEditFrame`s, each one log
// field and its new value; "Edit" hands one update per frame (two for Freq:
// the band follows) to the log grid's update of the selected QSOs, in frame
// order. Not modal, owned by the grid window; one at a time
// (GroupEditForm()). Main thread only; it changes no QSO itself.

#include "ui/LogGridCommands.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TGroupEditForm;

class TGroupEditFrame : public QFrame {
public:
  TGroupEditFrame(TGroupEditForm* Owner, int Tag, QWidget* Parent);

  TGroupEditForm* OwnerForm;
  QComboBox* FieldsComboBox;
  QLabel* FieldValueLabel;
  QComboBox* FieldValueEdit;
  QCheckBox* FieldValueCheckBox;
  QDateEdit* FieldValueDateEdit;
  QDoubleSpinBox* FieldValueFloat;
  QToolButton* FreqButton;
  QCheckBox* AddCheckBox;

  // The chosen field and the value of its editor (text, bool, QDate (null
  // when cleared) or double).
  QString FieldName() const;
  QVariant EditorValue() const;
  // The date editor shows dates in the log's date edit format.
  void SetDateTimeFormat(const QString& Format);
  // Chooses a field and shows its editor.
  void SelectField(const QString& FieldName);

private:
  void FieldChanged();
  void SetupTextEditor(const QString& FieldName);
  void ShowBandList();
};

class TGroupEditForm : public QWidget {
public:
  // Apply runs one update of the selected QSOs.
  TGroupEditForm(std::function<void(const TSelectedFieldUpdate&)> Apply, QWidget* Parent = nullptr);
  ~TGroupEditForm() override;

  std::vector<TGroupEditFrame*> GroupEditFrame;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* CloseButton;

  TGroupEditFrame* AddFrame();
  // "Edit": every frame's updates, in frame order.
  void EditButtonClick();

private:
  std::function<void(const TSelectedFieldUpdate&)> FApply;
  QVBoxLayout* FFrames;
};

// The open group edit window, or null.
TGroupEditForm* GroupEditForm();
