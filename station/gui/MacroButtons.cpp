/*
 * Opens the macro editor for one button and saves its file afterwards, shows a macro text as a
 * tooltip, and switches a keyer window to another macro file, noting the choice in the main
 * settings before loading it.
 */
#include "station/gui/MacroButtons.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/MacroSettings.h"
#include "station/gui/MacrosSetupForm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>

void EditMacroButton(QWidget* Owner, TQZIniFile* File, const QString& Section, const QString& Ident,
                     const QString& Caption, const QString& DefMacros, const QString& Title)
{
  if (File == nullptr) {
    return;
  }
  TFontQZ font;
  // Modifier 0 means the key pressed alone; once shown, the editor reads the font of the chosen
  // key combination itself.
  ReadMacroFont(File, Section, Ident, font, 0);
  TMacrosSetupForm editor(Owner, font, DefMacros, Caption, Ident, Section, File);
  if (!Title.isEmpty()) {
    editor.setWindowTitle(Title);
  }
  editor.exec();
  File->SaveIfChanged();
}

void ShowMacroHint(const QHelpEvent& Event, QWidget* Button, const QString& MacroText)
{
  const QString text = MacroText.isEmpty() ? QStringLiteral("nil") : MacroText;
  QToolTip::showText(Event.globalPos(),
                     QStringLiteral("<div style='background:cyan; max-width:200px'>%1</div>").arg(text.toHtmlEscaped()),
                     Button);
}

bool ChooseMacrosFile(QWidget* Parent, TQZIniFile& File, const QString& Key)
{
  const QString folder = DataPath(QStringLiteral("INI"));
  const QString chosen = QFileDialog::getOpenFileName(Parent, QStringLiteral("Current: ") + File.FileName(), folder,
                                                      QStringLiteral("ini files (*.ini)"));
  if (chosen.isEmpty()) {
    return false;
  }
  const QFileInfo info(chosen);
  // Only a file directly in INI is noted by its bare name: INI/cw.ini becomes cw.ini, while
  // INI/old/cw.ini keeps its full path.
  const bool inIniFolder = QDir(info.absolutePath()) == QDir(folder);
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteString(QStringLiteral("MacrosFiles"), Key, inIniFolder ? info.fileName() : info.absoluteFilePath());
    main->SaveIfChanged();
  }
  File.LoadNewIniFile(info.absoluteFilePath(), true);
  return true;
}
