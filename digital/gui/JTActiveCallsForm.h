#pragma once
// `TJTActiveCallsForm`, the decodes window: the stations WSJT-X, JTDX or
// MSHV decode on the current band, coloured by what the operator still
// needs, with the filter and automatic-answer menu. The logic lives in
// TJTActiveCalls (digital/JTActiveCalls.h); this window shows its list,
// keeps the menu's check states in the view settings and passes the
// operator's clicks on. What the window asks of the main program (grid
// layout, keys) goes through TJTActiveCallsFormLinks, handed to the window
// class once; what it tells (a spot wanted) are its signals. At most one
// exists. Main thread only.

#include "digital/JTActiveCalls.h"

#include <QColor>
#include <QWidget>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class TDXCCHint;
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

class TJTActiveCallsForm;

class TJTActiveCallsFormLinks {
public:
  virtual ~TJTActiveCallsFormLinks() = default;
  // The grid layout in the view settings (returns the font height, 0 for
  // none), and the grid settings dialog.
  virtual int RestoreGrid(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section) = 0;
  virtual void SaveGrid(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section) = 0;
  virtual int SetupColumns(QTableView& Grid) = 0;
  // Keys the window does not use go to the main window's key handling,
  // which accepts Event when it took it.
  virtual void MainFormKeyDown(QObject* Sender, QKeyEvent* Event) = 0;
  // Form was just made: its signals reach the program.
  virtual void Connect(TJTActiveCallsForm& Form) = 0;
};

class TJTActiveCallsForm : public QWidget {
  Q_OBJECT
public:
  // Lookups outlives the window; its logic asks them.
  // Links, when given, outlives the window; without it the grid keeps Qt's
  // layout and keys stay in the window.
  // DXCCHint, when given, outlives the window and shows the worked/confirmed
  // hint over the service-user columns.
  explicit TJTActiveCallsForm(TJTActiveCallsLookups& Lookups, QWidget* Owner = nullptr,
                              TJTActiveCallsFormLinks* Links = nullptr, TDXCCHint* DXCCHint = nullptr);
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

signals:
  // Shift+click on a row: the call becomes a spot at the active radio's
  // receive frequency.
  void SpotWanted(const QString& Call);

protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowCellHint(const QPoint& At);
  void CloseHints();
  void CloseDXCCHint();
  void CreateMenu();
  void FitRowHeight();
  QAction* AddCheck(QMenu* Menu, const char* Name, const char* Caption, bool* Flag);
  void SetCountDecodes();
  void SetupAutoCall();
  void ShowStatus(const QString& Text, bool Visible);
  void MarkSortColumn();
  QStringList StateProperties() const;

  TJTActiveCallsFormLinks* const FLinks;
  TDXCCHint* const FDXCCHint;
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
// The window class; its windows are made with Lookups, Links and DXCCHint
// (all outlive them).
void RegisterJTActiveCallsForm(TJTActiveCallsLookups& Lookups, TJTActiveCallsFormLinks* Links = nullptr,
                               TDXCCHint* DXCCHint = nullptr);
