#pragma once
// The popup menu of the QSO entry window as rows, in menu order: its check
// items (most kept in the view with their defaults), commands, submenus and
// separators, the call-finding services and the spot commands. The window
// builds its menu from them and binds each command by its name. Constant
// data; any thread.

#include <QString>
#include <QStringList>

#include <vector>

enum TEntryMenuRowKind {
  emrCheck,
  emrCommand,
  emrSubmenu,
  emrSeparator,
  // Looks the call up at the service named by the caption.
  emrFind,
  // Runs the hot-key command of the row.
  emrSpot,
};

// Check items that exclude each other: exactly one ticked, or one or none.
enum TEntryMenuGroup { emgNone, emgOne, emgOneOrNone };

struct TEntryMenuRow {
  TEntryMenuRowKind Kind = emrCommand;
  // The caption of the submenu holding the row; empty: the popup itself.
  QString Menu;
  // The item's component name ("EnterSaveQSOMenu"); a submenu's is its
  // action's name. Empty for items the view and the language files never
  // name.
  QString Name;
  // What the window binds a command to: its name, or for an unnamed
  // command a key of its own.
  QString Key;
  QString Caption;
  // A check's tick before the view holds one, and whether the view keeps it.
  bool Default = false;
  bool Kept = false;
  TEntryMenuGroup Group = emgNone;
  // A spot row's hot-key command.
  int HotKeyCommand = 0;
};

const std::vector<TEntryMenuRow>& EntryPopupMenuRows();
// The check items whose ticks the view keeps, in menu order.
const std::vector<TEntryMenuRow>& EntryKeptCheckRows();
// The services "Find..." looks a call up at; the button panel's own find
// menu adds eQSL.
QStringList EntryFindServices(bool WithEQSL);
// The "Windows" menu item of a find service's window ("425 DX News" gives
// "Search425Menu"); empty for an unknown service.
QString EntryFindServiceMenu(const QString& Service);
// The back ends of the radio menu, and an item's name for one ("No Radio"
// gives "NoRadioMenu").
const QStringList& EntryRadioBackEnds();
QString EntryRadioMenuItemName(const QString& BackEnd);
// The radio label's text until a radio names its back end there.
QString EntryRadioLabelCaption();
