#pragma once
// The tables behind the main menu, the window factory and the views: every
// item of the main menu with its caption, and how each tool window is opened
// from the "Windows" menu (close action and creation parameters),
// the order in which a view reopens and closes the windows, and the main
// form's properties that belong to a view. Constant data; any thread.

#include <QString>
#include <QStringList>

#include <vector>

enum TFormCreateParam : unsigned {
  fcpModal = 1,
  fcpTranslate = 2,
  fcpCaptionPanel = 4,
  fcpOnlyCreate = 8,
  fcpNoFocus = 16,
};
using TFormCreateParams = unsigned;

// What a second call of the factory does with an open window.
enum TCloseAction { caNone = 0, caHide = 1, caFree = 2 };

// One item of the main menu, in menu order: a tool window of the factory
// (WindowName set; the item is checked while the window shows) or a command
// of the main form (WindowName empty). Menu is the path of the menu that
// holds the item ("Options/LoTW"); Caption the text the operator reads.
struct TMainMenuRow {
  QString Menu;
  QString MenuName;  // the component name ("GridMenu"), kept in views
  QString Caption;
  QString WindowName;  // the window name ("Grid" opens TGridForm)
  TCloseAction CloseAction = caFree;
  TFormCreateParams Params = 0;
  // A command item that flips a setting and shows its check.
  bool Checkable = false;
};

// The whole main menu, menu by menu.
const std::vector<TMainMenuRow>& MainMenuRows();
// The window row of a menu item name (letter case ignored) or of a window
// name; null when none.
const TMainMenuRow* FindWindowMenuRow(const QString& MenuOrWindowName);

// The menu items a view reopens, in order, before the contest sub-windows.
const QStringList& ViewRestoreMenus();
// Opened only while the contest main window is open.
const QStringList& ViewContestMenus();
// Opened after the previous-QSO logs are read.
const QStringList& ViewLateMenus();
// The menu items checked in a view that keeps no check of its own for them
// (a first run's view): the QSO entry and the log grid.
const QStringList& DefaultViewMenus();
// The window names a closing view frees, in order.
const QStringList& ViewCloseWindows();

// The main form's component-and-property paths that belong to a view.
const QStringList& MainFormPropList();
