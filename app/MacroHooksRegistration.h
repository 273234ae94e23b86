#pragma once
// The macro language and the keying lines wired into Zelqo3: the macro
// commands and variables act on the open QSO entry and contest windows and
// the main form's macro files (TProgramMacroContext, which Zelqo3 makes once
// and hands to every window that runs macros), an input watch on
// the application tells the modifier keys held (left and right where X11
// says) to the macro buttons and the program timers, and the radios hand
// their CW lines to the CW keying server (TProgramCWLines, which the main
// form hands to the radio pair). Zelqo3 calls RegisterMacroHooks once
// before the main form is made. Main thread only.

#include "station/CWPTTLines.h"
#include "station/Macros.h"

class TProgramMacroContext : public TMacroContext {
public:
  TQZIniFile* MacroFile(const QString& ModeGroup) const override;
  void SaveEntryQSO() override;
  void EntryKeyDown(int Key) override;
  bool EntryFieldText(const QString& Name, QString& Text) const override;
  QString NextCall() const override;
  bool ContestWindowExists() const override;
  bool ContestIsOpen() const override;
  void AppendQSOInLog() override;
  QString ContestValue(const QString& Name) const override;
};

class TProgramCWLines : public TCWLineHost {
public:
  quint32 HandPort(int Fd, bool CloseSource) override;
  void ClosePort(quint32 Number) override;
  void PortsOpenChanged(int NumberRadio, bool Opened) override;
};

// Macros must outlive the program's run.
void RegisterMacroHooks(TMacroContext& Macros);
