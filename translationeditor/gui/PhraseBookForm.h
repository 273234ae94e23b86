#pragma once
// The window of PhraseBookEditor, "Phrase Book Editor": the names of the
// language file's entries, the selected entry's translation with "Change",
// and "Add new" for a new entry; the File menu loads, saves, merges and
// clears. Asks before unsaved changes are discarded. Main thread only.

#include "translationeditor/PhraseBook.h"

#include <QMainWindow>

class QLineEdit;
class QListWidget;
class QPushButton;

class TPhraseBookForm : public QMainWindow {
public:
  explicit TPhraseBookForm(const QString& ProgramFolder);

  QListWidget* SourceListBox;
  QLineEdit* TranslateEdit;
  QPushButton* ChangeButton;
  QLineEdit* SourceEdit;
  QLineEdit* TranslateSourceEdit;
  QPushButton* AddButton;

  TPhraseBook& Book() { return FBook; }
  // Shows the list again and selects Index (none for -1).
  void RefreshList(int Index);
  void ChangeSelected();
  void AddNew();
  void DeleteSelected();

protected:
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CreateMenu();
  QString AskLanguageFile();
  bool MayDiscardChanges();
  void SelectionChanged();
  void SourceTyped(const QString& Text);

  TPhraseBook FBook;
  QString FLanguageFolder;
};
