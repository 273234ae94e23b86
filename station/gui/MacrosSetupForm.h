#pragma once
// `TMacrosSetupForm`, "Macros setup": edits one macro button — its caption,
// font and colour, and its macro text for each modifier key — with a help
// list of the macro vocabulary whose lines a double click inserts. The
// caller shows it modally, then saves the settings file and relabels its
// buttons; Apply and OK write through the macro settings helpers and save
// the file at once, Cancel writes nothing. An owner that offers the
// invokable SetButtonCaption(quint32) relabels its buttons for no modifier
// after each Apply. Main thread only.

#include "Utils/ColorFontText.h"
#include "controls/gui/ColorButtonQZ.h"

// The controls are complete types here, so that callers may adapt them.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>

class TQZIniFile;

class TMacrosSetupForm : public QDialog {
  Q_OBJECT
public:
  TMacrosSetupForm(QWidget* Owner, const TFontQZ& DefFont, const QString& DefMacros, const QString& DefCaption,
                   const QString& Ident, const QString& Section, TQZIniFile* IniFile);

  // The help lines of a category ("Rig control", ...), as shown.
  static const QStringList& MacroCategories();
  static QStringList CategoryLines(const QString& Category);
  // What a double click on a help line inserts: the text before " - ".
  static QString InsertedText(const QString& HelpLine);

  void ApplyButtonClick();
  // Inserts the text of the help list's line Row at the memo's caret.
  void InsertHelpLine(int Row);
  // The modifier bits of the selected variant: 0, 0x1, 0x8 or 0x40.
  quint32 SelectedModifiers() const;
  // The font the font button shows.
  const TFontQZ& ButtonFont() const { return FButtonFont; }
  void SetButtonFont(const TFontQZ& Font);

  QLabel* InfoLabel = nullptr;
  QLineEdit* ButtonCaptionEdit = nullptr;
  TColorButtonQZ* FontButton = nullptr;
  QLabel* WithKeyLabel = nullptr;
  QComboBox* ShiftKeyComboBox = nullptr;
  QPlainTextEdit* MacrosMemo = nullptr;
  QComboBox* MacrosCategoryComboBox = nullptr;
  QLabel* InfoLabel2 = nullptr;
  QListWidget* MacrosListBox = nullptr;
  QWidget* HelpPanel = nullptr;
  QSplitter* Splitter = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void BuildControls();
  QWidget* BuildEditPanel();
  QWidget* BuildHelpPanel();
  void AdaptToIdent();
  void DisableMemo();
  void SetFontOnly(const QString& Caption);
  void LoadVariant();
  void FillHelpList();
  void FontButtonMouseDown(Qt::MouseButton Button);
  void MemoContextMenu(const QPoint& Pos);
  bool FontOnly() const;

  QWidget* FOwnerForm;
  TQZIniFile* FIniFile;
  QString FSection;
  QString FIdent;
  QString FDefCaption;
  QString FDefMacros;
  TFontQZ FDefFont;
  TFontQZ FButtonFont;
  bool FShown = false;
};
