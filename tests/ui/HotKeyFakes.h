#pragma once
// Stand-ins around the hot-key dispatcher: commands that record what the
// dispatcher asked of them, the program's side of the real commands, and
// the real commands with their "Windows" menu recorded and their mode group
// chosen by the test.

#include "ui/HotKeyCommands.h"
#include "ui/gui/MainHotKeys.h"

#include <QStringList>

#include <set>

// Records each command it serves as text; the others answer false and are
// not recorded.
class TRecordingHotKeyCommands : public THotKeyCommands {
public:
  bool OpenWindowMenu(const QString& MenuName) override
  {
    Calls << QStringLiteral("window ") + MenuName;
    return MenuName != MissingWindowMenu;
  }
  bool SwitchRadioCATType(int Command) override
  {
    Calls << QStringLiteral("radio %1").arg(Command);
    return true;
  }
  bool WindowHotKeys(THotKeyWindow Window, int Id) override
  {
    static const char* const names[] = {"grid", "prev", "digital", "cw", "voice"};
    if (OpenWindows.count(Window) == 0) {
      return false;
    }
    Calls << QStringLiteral("%1 %2").arg(QLatin1String(names[Window])).arg(Id);
    return true;
  }
  QString ModeGroup() override { return Group; }
  bool RunCommand(int Id) override
  {
    if (Served.count(Id) == 0) {
      return false;
    }
    Calls << QStringLiteral("command %1").arg(Id);
    return true;
  }
  void RunMacro(const QString& Group) override { Calls << QStringLiteral("macro ") + Group; }
  void TxOff() override { Calls << QStringLiteral("tx off"); }
  void SendCWText(const QString& Text) override { Calls << QStringLiteral("cw text ") + Text; }
  void AddDigitalText(const QString& Text) override { Calls << QStringLiteral("digital text ") + Text; }

  QStringList Calls;
  QString Group = QStringLiteral("CW");
  // The "Windows" menu item whose window is not built.
  QString MissingWindowMenu;
  std::set<THotKeyWindow> OpenWindows;
  std::set<int> Served;
};

// The program's side: records the macro groups into Into, and finds no spot
// to step to.
class TRecordingHotKeyProgram : public THotKeyProgramCommands {
public:
  bool GoToNeighbourSpot(bool) override { return false; }
  void RunMacro(const QString& Group) override { *Into << Group; }

  QStringList Macros;
  QStringList* Into = &Macros;
};

// The program's commands, with the "Windows" menu recorded instead of
// opened while RecordMenus is set, and Group as the mode group when set.
class TWatchedMainHotKeys : public TMainHotKeyCommands {
public:
  using TMainHotKeyCommands::TMainHotKeyCommands;
  bool OpenWindowMenu(const QString& MenuName) override
  {
    if (!RecordMenus) {
      return TMainHotKeyCommands::OpenWindowMenu(MenuName);
    }
    Calls << QStringLiteral("open ") + MenuName;
    return true;
  }
  QString ModeGroup() override { return Group.isNull() ? TMainHotKeyCommands::ModeGroup() : Group; }

  bool RecordMenus = false;
  QString Group;
  QStringList Calls;
};
