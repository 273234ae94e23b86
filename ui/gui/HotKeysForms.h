#pragma once
// The hot-key windows: `THotKeysSetupForm` ("Hot keys setup"), where the
// operator rebinds an entry of the hot-key list and the list is saved to
// INI/HotKeys.ini at once, and `THotKeysHelpForm` ("Hot keys help"), which
// shows the program folder's help.qz and passes every key but Esc to the
// main window's key handler. Both open through the window factory. Main
// thread only.

#include "controls/gui/CaptionPanelQZ.h"

#include <QString>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class THotKeysList;
class TQZIniFile;

class THotKeysSetupForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // List: the bindings shown and changed; FileName: where they are saved;
  // ViewSettings keeps the window's place (may be null).
  THotKeysSetupForm(THotKeysList& List, const QString& FileName, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~THotKeysSetupForm() override;

  QTableWidget* HotKeysGrid;
  QComboBox* KeysComboBox;
  QPushButton* ApplyButton;
  QPushButton* CloseButton;

  // "None", then every combination the set-up offers, the busy ones marked.
  void FillKeysComboBox();
  // The table: command number, key text, description, one row per entry.
  void FillTable();
  // Binds the combo box's key to the current row's entry, saves, reloads.
  void ApplyButtonClick();

private:
  void RowChanged();

  THotKeysList& FList;
  QString FFileName;
  TQZIniFile* FViewSettings;
};

class THotKeysHelpForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  THotKeysHelpForm(const QString& ProgramFolder, QWidget* Parent = nullptr);

  QPlainTextEdit* HelpMemo;

protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QString FProgramFolder;
};

// Registers both window classes; the list is the program's one list.
void RegisterHotKeysForms(std::function<QString()> DataFolderOf, std::function<QString()> ProgramFolderOf,
                          std::function<TQZIniFile*()> ViewSettingsOf);
