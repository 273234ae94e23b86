#pragma once
// `TTelnetForm`, the telnet window: the raw text of the three telnet
// connections in a compact window without a caption bar, apart from the
// cluster window. The text controls are the cluster window's telnet text
// controls (spots/gui/TelnetTextPage.h): scrolling pause, spot insertion by
// click, hints. Holding the left button on the text moves the window.
// At most one instance, reached through Instance(). Main thread.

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
class TTelnetTextPage;

struct TTelnetFormContext {
  TSpotMachine* Machine = nullptr;
  TQZIniFile* ViewIni = nullptr;
  // Keys the window does not use go to the main form's key handling.
  std::function<void(QKeyEvent* Event)> MainFormKey;
  // The main form's "Lock windows" is ticked: the window does not move.
  std::function<bool()> WindowsLocked;
};

class TTelnetForm : public QWidget {
public:
  explicit TTelnetForm(TTelnetFormContext Context, QWidget* Parent = nullptr);
  ~TTelnetForm() override;
  static TTelnetForm* Instance();

  // The spot machine received text of connection 1-3.
  void RefreshTelnetText(int Connection);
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

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

private:
  void CreateMenu();
  void LeftPress();
  bool InsertOnDoubleClick() const;

  TTelnetFormContext FContext;
  TEditQZ* FPopupMemo = nullptr;
};

void RegisterTelnetForm(std::function<TTelnetFormContext()> ContextOf);
