#pragma once
// `TTelnetForm`, the telnet window: the raw text of the three telnet
// connections in a compact window without a caption bar, apart from the
// cluster window. The text controls are the cluster window's telnet text
// controls (spots/gui/TelnetTextPage.h): scrolling pause, spot insertion by
// click, hints. Holding the left button on the text moves the window.
// At most one instance, reached through Instance(). Main thread.

#include "spots/gui/TelnetTextPage.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QTabWidget;
class TEditQZ;
class TQZIniFile;
class TSpotMachine;

struct TTelnetFormContext {
  TSpotMachine* Machine = nullptr;
  TQZIniFile* ViewIni = nullptr;
};

// The window does not move while the main form's "Lock windows" is ticked.
class TTelnetForm : public QWidget, private TTelnetTextHost {
  Q_OBJECT

public:
  explicit TTelnetForm(TTelnetFormContext Context, QWidget* Parent = nullptr);
  ~TTelnetForm() override;
  static TTelnetForm* Instance();

  // The spot machine received text of connection 1-3.
  void RefreshTelnetText(int Connection) override;
  // The line colours or the highlight switch changed.
  void RecolourText();
  // Alt+C / Alt+D: connect or disconnect the connection of the active page.
  void ConnectKey(bool Connect);
  int ActiveConnection() const;

  QTabWidget* PageControl = nullptr;
  std::array<TTelnetTextPage*, 3> Pages{};
  QMenu* MainPopupMenu = nullptr;
  QAction* HightlightDXCallsMenu = nullptr;
  QAction* ShowHintsMenu = nullptr;

signals:
  // A key the window does not use (the main form's key handling takes it).
  void UnusedKeyPressed(QKeyEvent* Event);

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

private:
  void CreateMenu();
  void LeftPress();
  bool HighlightDXCalls() const override;
  bool ShowHints() const override;
  bool InsertOnDoubleClick() const override;

  TTelnetFormContext FContext;
  TEditQZ* FPopupMemo = nullptr;
};

// Registers the window under "TTelnetForm"; an open one is brought back.
// Made sees each new window.
void RegisterTelnetForm(std::function<TTelnetFormContext()> ContextOf, std::function<void(TTelnetForm& Form)> Made);
