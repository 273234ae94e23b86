#pragma once
// `TEditQSLInfoForm` ("EditQSLInfo", caption "Edit QSL info"): the QSL
// information of the log's current QSO (paper, LoTW, eQSL and Club Log marks
// received and sent, their dates and legends, "QSL requested") edited in
// place through the manual editor's logic (ui/QSOManualEntry.h). "Save"
// posts a pending edit, "Cancel" drops it and shows the stored values again;
// closing drops a pending edit and frees the window. When the window becomes
// active again after the log cursor moved, it shows the new current QSO.
// Main thread only; one window at a time (EditQSLInfoForm()).

#include "controls/gui/CaptionPanelQZ.h"
#include "ui/QSOManualEntry.h"

#include <functional>
#include <map>

class QDataWidgetMapper;
class QDateEdit;
class QPushButton;
class TLogDataModule;
class TQSOSave;

class TEditQSLInfoForm : public TCaptionPanelForm {
public:
  TEditQSLInfoForm(TLogDataModule& Module, TQSOSave& Save, QWidget* Parent = nullptr);
  ~TEditQSLInfoForm() override;

  void SaveButtonClick();
  void CancelButtonClick();
  // The two dates take the log's date edit format ("DD-MM-YY").
  void SetDateFormat(const QString& Format);
  // The editor of a log field, null when the window has none.
  QWidget* FieldEditor(const QString& FieldName) const;
  // Shows the current record again unless an edit of it is pending; after a
  // cursor move the edit state of the old record no longer applies.
  void FollowCursor();

  TQSOManualEntry Editor;
  TQSOManualEntryModel Model;
  QPushButton* SaveButton;
  QPushButton* CancelButton;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  QWidget* BuildGroup(const QString& Title, const char* Suffix);
  void MapField(QWidget* FieldEdit, const QString& FieldName);

  TLogDataModule& FModule;
  QDataWidgetMapper* FMapper;
  std::map<QString, QWidget*> FEditors;
  int FShownRecNo = -1;
};

// The open window, or null.
TEditQSLInfoForm* EditQSLInfoForm();

// Registers "TEditQSLInfoForm" on the open log's data module and QSO save;
// without an open log the window does not open.
void RegisterEditQSLInfoForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf);
