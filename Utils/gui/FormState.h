#pragma once
// The window-state hooks every window calls at fixed points of its life:
// on creation and destruction (SaveRestoreFormState: place, size, state,
// stay-on-top style and listed component properties in the window's section
// of a settings store), on showing (RestoreFormStyleState) and on closing
// (SyncFormMenuChecks). Keeps the list of open windows and mirrors whether a
// window is open into the main form's menu items and tool buttons; runs the
// hooks for a window that does not call them itself (KeepFormState).
// Main thread only; the hooks report their failures through MSG and never
// throw to the window.

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QWidget;
class TQZIniFile;

// The click handler of a window's "Stay on top" items. The item is a
// checkable QAction, which has flipped its own check when it runs.
using TOnTopClick = std::function<void(QAction* Item)>;
Q_DECLARE_METATYPE(TOnTopClick)

// Actions of SaveRestoreFormState.
enum TFormStateAction { fsaCreate = 0, fsaDestroy = 1 };

// The handler given to the create action, kept on the window's `OntopMenu`
// so that its caption bar's item can run the same one; null when none.
TOnTopClick OnTopClickOf(const QWidget* Form);

// Values of the FormStyle key (only normal and stay on top exist here; the
// two MDI styles read back as normal).
enum TFormStyleQZ { fsNormal = 0, fsMDIChild = 1, fsMDIForm = 2, fsStayOnTop = 3 };

// Values of the State key.
enum TWindowStateQZ { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The main form, whose menu items and tool buttons mirror the open windows;
// SyncFormMenuChecks does nothing for it. None until the main form sets it.
QWidget* ApplicationMainForm();
void SetApplicationMainForm(QWidget* Form);

// IniFile is the store the window keeps its state in: for the windows of the
// main program the settings file of the current view, which the view code
// registers at start-up and on each view switch.
// Action fsaCreate restores the listed properties and the window's place and
// adds "Stay on top" (when OnTopClick is given) to its "MainPopupMenu";
// fsaDestroy saves place and properties. IniFile may be null: nothing is
// read or written then.
void SaveRestoreFormState(QWidget* Form, TQZIniFile* IniFile, int Action, const QStringList& PropList,
                          const TOnTopClick& OnTopClick = nullptr);
void SaveFormPosition(QWidget* Form, TQZIniFile& IniFile);
void RestoreFormPosition(QWidget* Form, TQZIniFile& IniFile, const TOnTopClick& OnTopClick);

// For a window that does not call the hooks itself (the window factory gives
// it to each such window it opens): runs the create action now, then
// RestoreFormStyleState whenever the window shows, its state saved (as
// SaveFormState) whenever it hides, and SyncFormMenuChecks(false) when it
// closes.
void KeepFormState(QWidget* Form, TQZIniFile* IniFile);
// Writes an open window's place, state and listed properties into the store
// its create action was given, without closing it (the view saving the
// windows that stay open). Nothing for a window not in OpenForms().
void SaveFormState(QWidget* Form);
// The store keeps a place (a Left key) for the window: false on a first run.
bool HasKeptPlace(const QWidget* Form, const TQZIniFile* IniFile);

// Called from the window's show handler: state (maximised or normal), form
// style, the check of the stay-on-top items and SyncFormMenuChecks(true).
// Does nothing while SetFormStyleQuiet re-shows the window.
void RestoreFormStyleState(QWidget* Form, TQZIniFile* IniFile);

// Marks the window open (true) or closed (false) in the main form's menu
// item and tool button and the QSO entry window's menu items named after it.
void SyncFormMenuChecks(QWidget* Form, bool Checked);
// The main form's menu item of a window whose item is not named after it
// ("LoTWUsersMenu" of the DownloadServiceUsersForm); SyncFormMenuChecks
// then marks that item.
void SetFormMenuItemName(QWidget* Form, const QString& MenuName);

// Changes the form style without running RestoreFormStyleState again for the
// window that the change re-shows.
void SetFormStyleQuiet(QWidget* Form, int Style);
int FormStyleOf(const QWidget* Form);

// The body of every window's stay-on-top handler: the style follows Item's
// check, and the window's other stay-on-top item takes the same check.
void ToggleStayOnTop(QWidget* Form, QAction* Item);

// Puts the window into or out of the top-most band without moving it.
void SetWindowTopMost(QWidget* Form, bool TopMost);

// The windows created through the create action and not yet destroyed, in
// creation order.
QList<QWidget*> OpenForms();

// The window's name up to its first "Form" ("ClockForm" gives "Clock").
QString FormBaseName(const QString& FormName);

// The top-left corner a restored window takes: on a single monitor a left
// (top) edge at or beyond the screen width (height) less 20 pixels moves the
// window to the screen width (height) less its size, not below 0.
QPoint KeepFormOnScreen(QPoint TopLeft, QSize FormSize, QSize ScreenSize, int MonitorCount);
