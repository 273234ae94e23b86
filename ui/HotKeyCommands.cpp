#include "ui/HotKeyCommands.h"

#include "ui/MainFormHooks.h"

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

template <class THook, class... TArgs>
bool Ask(const THook& Hook, TArgs&&... Args)
{
  return Hook && Hook(std::forward<TArgs>(Args)...);
}

bool ModeGroupHotKeys(const THotKeyCommandHooks& Hooks, int Id)
{
  const QString group = Hooks.ModeGroup ? Hooks.ModeGroup() : QString();
  if (group == QLatin1String("CW")) {
    return Ask(Hooks.CWHotKeys, Id);
  }
  if (group == QLatin1String("PHONE")) {
    return Ask(Hooks.VoiceHotKeys, Id);
  }
  if (group == QLatin1String("RTTY") || group == QLatin1String("DIGITAL")) {
    return Ask(Hooks.DigitalHotKeys, Id);
  }
  return false;
}

bool IsTypingKey(quint16 Key)
{
  return (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z') || (Key >= 96 && Key <= 105) ||
         (Key >= 188 && Key <= 191);
}

}  // namespace

THotKeyCommandHooks& HotKeyCommandHooks()
{
  static THotKeyCommandHooks hooks;
  return hooks;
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
  const THotKeyCommandHooks& hooks = HotKeyCommandHooks();
  if (IdHotKey == -1) {
    return false;
  }
  if (const QString menu = HotKeyWindowMenu(IdHotKey); !menu.isEmpty()) {
    return Ask(hooks.WindowMenuClick, menu);
  }
  if (IdHotKey >= 100 && IdHotKey <= 199) {
    if (Sender == hsGrid) {
      return Ask(hooks.GridHotKeys, IdHotKey);
    }
    return Sender == hsPrevQSO && Ask(hooks.PrevQSOHotKeys, IdHotKey);
  }
  if (IdHotKey >= 200 && IdHotKey <= 299) {
    return Sender == hsDigital && Ask(hooks.DigitalHotKeys, IdHotKey);
  }
  if (IdHotKey >= 500 && IdHotKey <= 555) {
    return Ask(hooks.SwitchRadioCATType, IdHotKey);
  }
  if (IdHotKey >= 1000 && IdHotKey <= 1500) {
    return ModeGroupHotKeys(hooks, IdHotKey);
  }
  const auto command = hooks.Commands.find(IdHotKey);
  return command != hooks.Commands.end() && Ask(command->second);
}

TKeyRoute KeyRoute(quint16 Key, THotKeyShifts Shift, int Id)
{
  if (Key == 0) {
    return krNone;
  }
  if (Key == hvkEscape || (Key >= hvkF1 && Key <= hvkF12)) {
    return krFunctionKey;
  }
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
  const THotKeyCommandHooks& hooks = HotKeyCommandHooks();
  QString text = KeyCommand;
  for (QString group = LeadingMacroGroup(text); !group.isEmpty(); group = LeadingMacroGroup(text)) {
    const QString command = group.mid(1, group.size() - 2).section(u':', 0, 0).trimmed().toUpper();
    if (command == QLatin1String("TX")) {
      break;
    }
    CallHook(hooks.RunMacro, group);
    if (command == QLatin1String("RX")) {
      CallHook(hooks.TxOff);
    }
    text.remove(0, group.size());
  }
  if (text.isEmpty()) {
    return;
  }
  const QString group = hooks.ModeGroup ? hooks.ModeGroup() : QString();
  if (group == QLatin1String("CW")) {
    CallHook(hooks.SendCWText, text);
  } else if (group == QLatin1String("DIGITAL")) {
    CallHook(hooks.AddDigitalText, text);
  }
}
