#pragma once
// `TJTActiveCallsForm`, the decodes window: the stations WSJT-X, JTDX or
// MSHV decode on the current band, coloured by what the operator still
// needs, with the filter and automatic-answer menu. The logic lives in
// TJTActiveCalls (digital/JTActiveCalls.h); this window shows its list,
// keeps the menu's check states in the view settings and passes the
// operator's clicks on. What the window needs of the main program (grid
// layout, spot insertion) comes through hooks set at start-up. At most one
// exists. Main thread only.

#include "digital/JTActiveCalls.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class TQZIniFile;

// How one cell is drawn.
struct TJTCellStyle {
  QColor Background;  // invalid: the grid's own
  QColor Text;        // invalid: the grid's own
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
};
TJTCellStyle JTCallCellStyle(const TJTCallRow& Row, int Column);

struct TJTActiveCallsFormHooks {
  // The grid layout in the view settings (returns the font height, 0 for
  // none), and the grid settings dialog.
  std::function<int(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section)> RestoreGrid;
  std::function<void(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section)> SaveGrid;
  std::function<int(QTableView& Grid)> SetupColumns;
  // The call becomes a spot at the active radio's receive frequency.
  std::function<void(const QString& Call)> InsertSpot;
  // Keys the window does not use go to the main window's key handling.
  std::function<void(QObject* Sender, QKeyEvent* Event)> MainFormKeyDown;
};
TJTActiveCallsFormHooks& JTActiveCallsFormHooks();

class TJTActiveCallsForm : public QWidget {
public:
  explicit TJTActiveCallsForm(QWidget* Owner = nullptr);
  ~TJTActiveCallsForm() override;

  TJTActiveCalls& Calls() { return FCalls; }
  QTableView* Grid() const { return FGrid; }
  QMenu* PopupMenu() const { return FMenu; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  // The items shown for the active link (run when the menu opens).
  void UpdateMenuForLink();
  // The Activated caption of the link.
  void SetCaption(const QString& Caption);
  // Re-reads the auto-call mask and list from the view settings.
  void LoadAutoCall();
  // A click on the row (Shift: spot; Ctrl: reply) and a double click.
  void RowClicked(int Row, Qt::KeyboardModifiers Modifiers);
  void RowDoubleClicked(int Row, Qt::KeyboardModifiers Modifiers);
  void TitleClicked(int Column);

protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowCellHint(const QPoint& At);
  void CloseHints();
  void CreateMenu();
  void FitRowHeight();
  QAction* AddCheck(QMenu* Menu, const char* Name, const char* Caption, bool* Flag);
  void SetCountDecodes();
  void SetupAutoCall();
  void ShowStatus(const QString& Text, bool Visible);
  void MarkSortColumn();
  QStringList StateProperties() const;

  TJTActiveCalls FCalls;
  QTableView* FGrid = nullptr;
  QMenu* FMenu = nullptr;
  QStatusBar* FStatusBar = nullptr;
  QLabel* FStatusPanel = nullptr;
  QAction* FCountryName = nullptr;
  QAction* FSetupAutoCall = nullptr;
  QAction* FUseAutoCall = nullptr;
  QAction* FUseAutoAnswer = nullptr;
  QAction* FCountDecodes = nullptr;
  QAction* FShowHints = nullptr;
  QAction* FShowWkdCfmHints = nullptr;
  int FCallsGridFontHeight = 0;
};

// The open window, or null.
TJTActiveCallsForm* JTActiveCallsForm();
void RegisterJTActiveCallsForm();
