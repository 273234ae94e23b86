#pragma once
// The tables behind the window factory and the views: how each tool window
// is opened from the "Windows" menu (close action and creation parameters),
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

struct TWindowMenuRow {
  QString MenuName;    // the handler's menu item ("GridMenu")
  QString WindowName;  // the window name ("Grid" opens TGridForm)
  TCloseAction CloseAction;
  TFormCreateParams Params;
};

// The "Windows" menu family, in menu order.
const std::vector<TWindowMenuRow>& WindowMenuRows();
// The row of a menu item name (letter case ignored) or of a window name;
// null when none.
const TWindowMenuRow* FindWindowMenuRow(const QString& MenuOrWindowName);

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
