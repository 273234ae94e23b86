#pragma once
// `TEditCWModesForm`, the editor of the DXpedition and DX-hunter templates
// of the CW macro file: filled on show, written back on OK; Cancel writes
// nothing. Also the layout it shares with the contest templates' dialog.
// Main thread.

#include <QDialog>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QLineEdit;
class TQZIniFile;

// Lays a template dialog out: Groups one under the other, OK and Cancel
// below. OK runs Save and closes; Cancel closes without it.
void LayOutTemplateDialog(QDialog* Dialog, std::initializer_list<QWidget*> Groups, const std::function<void()>& Save);

class TEditCWModesForm : public QDialog {
  Q_OBJECT
public:
  TEditCWModesForm(TQZIniFile* MacroFile, QWidget* Parent = nullptr);

  void Save();

  QLineEdit* Edits[8] = {};
  QCheckBox* DXhunterSaveCheckBox = nullptr;

private:
  TQZIniFile* const FMacroFile;
};
