#pragma once
// The tables behind the cluster window's menus and columns, kept apart from
// the window so tests read them without one: the items of its spot, alarm
// and favourite pop-up menus and of the telnet pop-up menu as rows in menu
// order, the check items whose ticks the view keeps with their defaults,
// the columns of the spot and alarm tables, and the names the macro
// buttons and the window's kept properties go by. Constant data; any thread.

#include <QString>
#include <QStringList>

#include <vector>

// The window's section in the view settings.
inline constexpr const char* ClusterFormSection = "ClusterForm";

// The pop-up menus of the window.
enum TClusterPopup { cpSpots, cpAlarms, cpFavorites, cpTelnet };

enum TClusterMenuRowKind {
  cmrItem,
  cmrSeparator,
  // A submenu (Caption) whose action is named Name; the rows after it with
  // its caption as Submenu go into it.
  cmrSubmenu,
  // Sorts the general table by the row's field.
  cmrSort,
  // The window adds the visibility items of the band buttons here.
  cmrBandButtons,
  // The window adds the "Button macros" submenu here.
  cmrButtonMacros,
  // The window adds the font and colour items of the telnet text here.
  cmrTextSetup,
};

struct TClusterMenuRow {
  TClusterPopup Popup = cpSpots;
  TClusterMenuRowKind Kind = cmrItem;
  QString Submenu;
  QString Name;
  QString Caption;
  bool Checkable = false;
  bool Default = false;
  // The view keeps the tick (as Name + "_Checked").
  bool Kept = false;
  // A sort row's field.
  QString Field;
};

// The rows of one pop-up menu, in menu order.
std::vector<TClusterMenuRow> ClusterMenuRows(TClusterPopup Popup);
// The check items whose ticks the view keeps, in the order they are read.
const std::vector<TClusterMenuRow>& ClusterKeptCheckItems();

// One column of a spot table: the spot's field and the column title.
struct TClusterColumn {
  QString Field;
  QString Title;
};
// The columns of the general table, or of the alarm table (the mode before
// the service flags, eQSL first).
std::vector<TClusterColumn> ClusterSpotColumns(bool Alarms);

// The page (1-3) a macro button belongs to, from its name: "Button5_2" is on
// page 2, "Button5" on page 1.
int ClusterMacroButtonPage(const QString& ButtonName);
// A macro button's macro, "F" and its Tag.
QString ClusterMacroIdent(int Tag);
// Two macro captions are the same, letter case and accelerator marks aside.
bool SameMacroCaption(const QString& A, const QString& B);
// The fonts and colours of the five text controls, kept with the window.
const QStringList& ClusterStateProperties();
