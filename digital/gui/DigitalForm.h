#pragma once
// `TDigitalForm`, the digital-mode terminal window: the macro buttons, the
// receive and transmit panes, the QSO data row and the status bar around a
// TDigitalTerminal, which holds the logic (engines, radio, macros,
// automatic CQ). One window at most, reached through DigitalForm(); the
// pointer is cleared only when the window is destroyed, after its engine
// was closed. Main thread only.

#include "digital/DigitalTerminal.h"
#include "digital/EngineRadio.h"
#include "digital/RxPane.h"

#include "controls/gui/CaptionPanelQZ.h"

#include <QColor>

#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class TColorButtonQZ;
class TColorButtonsQZ;
class TEditQZ;
class TMMVARIStrip;
class TMacroContext;
class TQZIniFile;

class TDigitalForm : public TCaptionPanelForm, public TDigitalView {
public:
  // Radio: the active radio the spectrum scale follows (the program's when
  // null). Macros: what the macros act on; Links: what is above the window
  // (none when null). Both outlive the window.
  explicit TDigitalForm(TMacroContext& Macros, QWidget* Owner = nullptr, std::unique_ptr<TEngineRadio> Radio = nullptr,
                        TDigitalTerminalLinks* Links = nullptr);
  ~TDigitalForm() override;

  TDigitalTerminal& Terminal() { return *FTerminal; }
  void SetActiveDigital(bool Value) { FTerminal->SetActiveDigital(Value); }
  void AddTextToTxWindow(const QString& S, bool Clear) { FTerminal->AddTextToTxWindow(S, Clear); }
  void HotKeys(int IdKey);
  void SetButtonCaption(quint32 ShiftState);
  // The receive pane's line Index changed: its calls are marked.
  void RXWindowMainChangeLine(TEditQZ* Sender, int Index);
  // Double click in the receive pane with the modifier keys Ctrl and Alt.
  void RxDoubleClick(bool Ctrl, bool Alt, const QPoint& At);
  void Panel2Control2Change() { FTerminal->Panel2Control2Change(); }
  // The active radio's mode changed (the main window calls it).
  void ModeChangeProc() { FTerminal->ModeChangeProc(); }

  // ---- TDigitalView
  TTxText& TxText() override;
  void SetCaption(const QString& Caption) override { TCaptionPanelForm::SetCaption(Caption); }
  void SetStatusText(int Panel, const QString& Text) override;
  void ShowActive(bool Active) override;
  QString Field(TTerminalField Field) const override;
  void SetField(TTerminalField Field, const QString& Text) override;
  void ClearRxPane() override;
  void AddCharToRXWindow(const QString& Text) override;
  void EngineOpened(TDigitalEngine& Engine) override;
  void EngineClosing(TDigitalEngine& Engine) override;
  void SpectrumDialChanged() override;

  // The MMVARI strip and spectrum panel, shown while that engine is open.
  TMMVARIStrip* MMVARIStrip = nullptr;

  QWidget* MacrosPanel = nullptr;
  TEditQZ* RXWindowMain = nullptr;
  TEditQZ* TxWindow = nullptr;
  QPushButton* ContinueScrollButton = nullptr;
  QWidget* Panel2 = nullptr;
  std::array<QLineEdit*, 5> DataEdits{};  // call, name, QTH, RST-S, RST-R
  QPushButton* QSOButton = nullptr;
  std::array<QLabel*, 12> StatusPanels{};
  QMenu* RxPopupMenu = nullptr;
  // "UP/DOWN macros panel": its tag 1 puts the macro panel at the bottom.
  QAction* UpDownMacrosPanelMenu = nullptr;
  QMenu* TxPopupMenu = nullptr;
  QMenu* CopyToMenu = nullptr;
  QAction* ColorSelectForCallMenu = nullptr;
  QAction* DefBkColorForCallMenu = nullptr;
  QAction* UnderlineSelectForCallMenu = nullptr;
  QAction* SelectOwnCallMenu = nullptr;
  QAction* ClearSelDblClickMenu = nullptr;
  QActionGroup* ButtonsGroup = nullptr;
  bool KeyMouseDown = false;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  class TEditTxText;
  class TEditRxText;
  void CreateControls();
  void CreateDataRow();
  QWidget* CreateStatusBar();
  void CreateMenus();
  void CreateLookMenuItems();
  // The font and background colour of a pane, as its settings keep them;
  // NoUnderline: underline marks sent text there.
  void ChoosePaneFont(TEditQZ* Pane, bool NoUnderline);
  void ChoosePaneColor(TEditQZ* Pane);
  void ChooseSendTextColor();
  void FlipMacrosPanel();
  void CreateMacroButtons();
  void StatusPanelClick(int Panel, Qt::MouseButton Button, const QPoint& At = QPoint());
  // The window's own keys, also when a pane has the focus.
  bool WindowKey(int& Key, Qt::KeyboardModifiers Shift);
  bool PreviewKey(int& Key, Qt::KeyboardModifiers Shift);
  bool DataRowKey(QObject* Watched, const QKeyEvent& Event);
  void ScrollChanged();
  void CopyTo(const QString& Item);
  void FillCopyToMenu();
  TCallMarkOptions MarkOptions() const;

  // The macros file (section [DigitalMacros]); null when none.
  TQZIniFile* MacroFile() const;

  TMacroContext& FMacros;
  std::unique_ptr<TEditTxText> FTxText;
  std::unique_ptr<TEditRxText> FRxText;
  std::unique_ptr<TDigitalTerminal> FTerminal;
  std::unique_ptr<TColorButtonsQZ> MacrosButtons;
  QTimer* ClockTimer = nullptr;
  QColor FSendTextColor = QColor(192, 192, 192);
  QString LastSelText;
  bool FWasDblClick = false;
  bool FClosing = false;
  int FMacroButtonWindow = -1;
  bool FSettingField = false;
};

// The terminal window while it exists.
TDigitalForm* DigitalForm();
// The window class; its windows act on Macros and their terminals are made
// with Links (both outlive them).
void RegisterDigitalForm(TMacroContext& Macros, TDigitalTerminalLinks* Links = nullptr);
