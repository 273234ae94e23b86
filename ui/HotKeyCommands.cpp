/*
 * Sends numbered commands and key texts to the one THotKeyCommands object installed at start, and
 * decides which handler a pressed key belongs to. A command number is tried first as a window
 * menu, then against fixed number ranges, and what is left goes to the general command runner. Key
 * texts are worked off from the front, macro group by macro group, before the rest is sent by
 * operating mode. Until an object is installed, commands answer false and key texts do nothing.
 */
#include "ui/HotKeyCommands.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<int, const char*>, 19> WindowCommands = {{
    {1, "QSOEntryMenu"}, {2, "GridMenu"},       {3, "QSOManuallyEntryMenu"},  {4, "PrevQSOMenu"},
    {5, "ClusterMenu"},  {6, "BandmapMenu"},    {7, "HorizontalBandmapMenu"}, {8, "CWMenu"},
    {9, "TelnetMenu"},   {10, "DigitalMenu"},   {22, "ManagerMenu"},          {50, "QRZCOMMenu"},
    {51, "QRZRUMenu"},   {52, "Search425Menu"}, {53, "DXSummitMenu"},         {54, "QslDirMenu"},
    {55, "HamQTHMenu"},  {56, "ClublogMenu"},   {57, "eQSLSearchMenu"},
}};

// Not owned here; the caller of SetHotKeyCommands keeps the object alive.
THotKeyCommands* Installed = nullptr;

bool ModeGroupHotKeys(THotKeyCommands& Commands, int Id)
{
  const QString group = Commands.ModeGroup();
  if (group == QLatin1String("CW")) {
    return Commands.WindowHotKeys(hwCW, Id);
  }
  if (group == QLatin1String("PHONE")) {
    return Commands.WindowHotKeys(hwVoice, Id);
  }
  if (group == QLatin1String("RTTY") || group == QLatin1String("DIGITAL")) {
    return Commands.WindowHotKeys(hwDigital, Id);
  }
  return false;
}

// Key is a key code, not a character, so letters are tested in upper case only.
bool IsTypingKey(quint16 Key)
{
  return (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z') || (Key >= 96 && Key <= 105) ||
         (Key >= 188 && Key <= 191);
}

}  // namespace

void SetHotKeyCommands(THotKeyCommands* Commands)
{
  Installed = Commands;
}

bool OpenWindowMenu(const QString& MenuName)
{
  return Installed != nullptr && Installed->OpenWindowMenu(MenuName);
}

QString HotKeyWindowMenu(int IdHotKey)
{
  for (const auto& [id, menu] : WindowCommands) {
    if (id == IdHotKey) {
      return QString::fromLatin1(menu);
    }
  }
  return QString();
}

bool MainHotKey(THotKeySender Sender, int IdHotKey)
{
  if (IdHotKey == -1 || Installed == nullptr) {
    return false;
  }
  THotKeyCommands& commands = *Installed;
  // The table is asked before the ranges below, so a number entered there would win over its
  // range.
  if (const QString menu = HotKeyWindowMenu(IdHotKey); !menu.isEmpty()) {
    return commands.OpenWindowMenu(menu);
  }
  // The same number can mean different things in the grid and the previous-QSO frame, so Sender
  // decides; from another sender it is refused and does not fall through to RunCommand.
  if (IdHotKey >= 100 && IdHotKey <= 199) {
    if (Sender == hsGrid) {
      return commands.WindowHotKeys(hwGrid, IdHotKey);
    }
    return Sender == hsPrevQSO && commands.WindowHotKeys(hwPrevQSO, IdHotKey);
  }
  if (IdHotKey >= 200 && IdHotKey <= 299) {
    return Sender == hsDigital && commands.WindowHotKeys(hwDigital, IdHotKey);
  }
  if (IdHotKey >= 500 && IdHotKey <= 555) {
    return commands.SwitchRadioCATType(IdHotKey);
  }
  if (IdHotKey >= 1000 && IdHotKey <= 1500) {
    return ModeGroupHotKeys(commands, IdHotKey);
  }
  return commands.RunCommand(IdHotKey);
}

TKeyRoute KeyRoute(quint16 Key, THotKeyShifts Shift, int Id)
{
  if (Key == 0) {
    return krNone;
  }
  if (Key == hvkEscape || (Key >= hvkF1 && Key <= hvkF12)) {
    return krFunctionKey;
  }
  // A letter counts as typing only when it has no command and no shift state: "A" alone goes to
  // the call field, "A" with Shift to the dispatcher.
  if (Id != -1 || Shift != hksNone || !IsTypingKey(Key)) {
    return krHotKey;
  }
  return krTyping;
}

QString LeadingMacroGroup(const QString& Text)
{
  if (!Text.startsWith(u'[')) {
    return QString();
  }
  // For "[A[B]]C" the depth runs 1, 2, 1, 0 and the result is "[A[B]]". Text starts with a
  // bracket, so the depth cannot fall below zero before the return.
  int depth = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'[') {
      ++depth;
    } else if (Text[i] == u']' && --depth == 0) {
      return Text.left(i + 1);
    }
  }
  return QString();
}

void DoKeyCommand(const QString& KeyCommand)
{
  if (Installed == nullptr) {
    return;
  }
  THotKeyCommands& commands = *Installed;
  QString text = KeyCommand;
  for (QString group = LeadingMacroGroup(text); !group.isEmpty(); group = LeadingMacroGroup(text)) {
    // Drops the brackets and anything after the first colon, so "[rx:1]" compares as "RX";
    // RunMacro still gets the whole group.
    const QString command = group.mid(1, group.size() - 2).section(u':', 0, 0).trimmed().toUpper();
    if (command == QLatin1String("TX")) {
      break;
    }
    commands.RunMacro(group);
    if (command == QLatin1String("RX")) {
      commands.TxOff();
    }
    // The group must be removed before the next pass, or the loop would find it again for ever.
    text.remove(0, group.size());
  }
  if (text.isEmpty()) {
    return;
  }
  // Asked only after the macros have run. For "[CALL][TX]CQ" the first group is run and "[TX]CQ"
  // arrives here.
  const QString group = commands.ModeGroup();
  if (group == QLatin1String("CW")) {
    commands.SendCWText(text);
  } else if (group == QLatin1String("DIGITAL")) {
    commands.AddDigitalText(text);
  }
}
