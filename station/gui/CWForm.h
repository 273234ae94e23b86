#pragma once
// `TCWForm`, the CW keyboard window of the active radio: the transmit
// window the operator types ahead into, twelve macro keys (F1 ... F12 with
// their Ctrl, Alt and Shift variants), the speed and timing boxes and the
// TX, CQ, ESC and Tune keys. Text reaches the air through the radio's CW
// send thread (keying server, WinKeyer) or, for TCI and Hamlib radios, as
// whole text handed to the radio. What it needs of the windows above it
// it asks its TCWFormPeer; what happens in it that they show it signals.
// One window at most, reached through CWForm(). Main thread only.

#include "station/CWModes.h"
#include "station/CWPTTPort.h"
#include "station/GetCharThread.h"

#include "controls/gui/CaptionPanelQZ.h"

#include <QColor>
#include <Qt>

class QAction;
class QActionGroup;
class QDoubleSpinBox;
class QMenu;
class QSpinBox;
class QTimer;
class TCWKeyerServer;
class TColorButtonQZ;
class TEditQZ;
class TMacroContext;
class TQZIniFile;
class TTrxData;

enum THowInsertText { hitOverride, hitInsert, hitAdd };

// What the window asks of the program; the program's wiring implements it
// and hands it to the window when it makes it. It outlives the window.
class TCWFormPeer {
public:
  virtual ~TCWFormPeer() = default;
  virtual TMacroContext& Macros() = 0;
  virtual TCWModeEntry& ModeEntry() = 0;
  virtual TCWModeContest& ModeContest() = 0;
  virtual TCWKeyerServer& KeyerServer() = 0;
  // The contest window is open and its key handler took F1 ... F12.
  virtual bool ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift) = 0;
  // Every other key goes to the main window's key handler; Key is cleared
  // when it was used.
  virtual void MainKeyDown(int& Key, Qt::KeyboardModifiers Shift) = 0;
};

class TCWForm : public TCaptionPanelForm, public TCWSendWindow {
  Q_OBJECT
public:
  explicit TCWForm(TCWFormPeer& Peer, QWidget* Owner = nullptr);
  ~TCWForm() override;

  void SendText(const QString& S);
  void SendCWMode(int& Key, Qt::KeyboardModifiers Shift);
  void SetTxWindowText(const QString& S, THowInsertText How);
  void SetButtonCaption(quint32 ShiftState);
  void TxOnChangeProc();
  void CWView();
  void HotKeys(int IdKey);
  void ClearTXBuffer();
  void TxPause();
  void EscClick();
  void TXClick();
  void FunctionKeyClick(int Index);
  bool TxOn() const;
  void SetTxOn(bool Value);
  bool AutoCQ() const { return FAutoCQTag >= 1; }
  void SetAutoCQ(bool Value);
  bool Pause() const { return FPause; }
  void SetPause(bool Value);
  quint8 MacrosAfterRX() const { return FMacrosAfterRX; }
  // The text a TCI or Hamlib radio is handed, every group resolved.
  QString PrepareRadioCWText(const QString& S, bool ForTCI);

  // ---- TCWSendWindow
  QString TxText() const override;
  void ReplaceTxText(int Pos, int Length, const QString& Text) override;
  int TxPosition() const override;
  void SetTxPosition(int Value) override;
  int CaretPosition() const override;
  void SetCaretPosition(int Value) override;
  int Speed() const override;
  void SetSpeedQuietly(int Value) override;
  double DashLength() const override;
  double DashDotDelay() const override;
  double LetterDelay() const override;
  int NumberStyle() const override { return FNumberStyle; }
  bool AutoSend() const override;
  int RXDelay() const override { return FRXDelay; }
  void AddAfterRXFlags(quint8 Flags) override { FMacrosAfterRX |= Flags; }
  void ClearTxWindow() override;
  void SwitchTxOff() override { SetTxOn(false); }
  TMacroContext& MacroContext() const override { return FPeer.Macros(); }
  TCWKeyerServer& KeyerServer() const override { return FPeer.KeyerServer(); }

  TEditQZ* TxWindow = nullptr;
  TColorButtonQZ* Buttons[12] = {};
  QSpinBox* SpeedEdit = nullptr;
  QDoubleSpinBox* DashLengthEdit = nullptr;
  QDoubleSpinBox* DashDotDelayEdit = nullptr;
  QDoubleSpinBox* LetterDelayEdit = nullptr;
  TColorButtonQZ* WinKeyButton = nullptr;
  TColorButtonQZ* ButtonTX = nullptr;
  TColorButtonQZ* ButtonCQ = nullptr;
  TColorButtonQZ* ButtonESC = nullptr;
  TColorButtonQZ* ButtonTune = nullptr;
  QTimer* AutoCQTimer = nullptr;
  QTimer* AutoStartCWTimer = nullptr;
  QAction* AutoSendMenu = nullptr;
  QAction* ClearRXMenu = nullptr;
  QAction* ClearNothingTransmitMenu = nullptr;
  QAction* ESCCloseWindowMenu = nullptr;
  QAction* ESCClearSendQueueMenu = nullptr;
  QAction* ShowSecondButtonsLineMenu = nullptr;
  QAction* ShowThridButtonsLineMenu = nullptr;
  QAction* ShowButtonHintMenu = nullptr;
  QAction* Short0Menu = nullptr;
  QActionGroup* NumberStyleGroup = nullptr;
  QMenu* TxWindowMenu = nullptr;

signals:
  // The speed shown changed (the QSO entry's CW speed label and the
  // contest window's speed box show it too).
  void SpeedShown(int Speed);
  // Esc: the call field of the contest window when it is shown, else the
  // QSO entry's, takes the focus.
  void FocusCallAsked();
  // "Setup CW/PTT": the radio setup of radio 1 or 2.
  void RadioSetupAsked(int NumberRadio);
  // A wheel turn over the window, for the QSO entry window to tune with.
  void WheelTurned(int AngleDelta);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  void CreateControls();
  void CreateMenus();
  void CreateTxWindowMenu(QAction* TxDelay, QAction* RxDelay);
  void SetNumberStyle(int Style);
  void EditAutoCQText();
  void EditButtonMacro(TColorButtonQZ* Button);
  void TxWindowKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void WindowKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void ArrangeButtons();
  TColorButtonQZ* NewButton(QWidget* Parent, const QString& Caption);
  TQZIniFile* MacroFile() const;
  TTrxData* Radio() const;
  bool CheckMacros(QString& S);
  bool RunLeadingCommands(QString& S, bool& TxAsked);
  void SpeedEditChange();
  void DoAfterRX();
  void AutoCQTimerStep();
  void AutoStartCWTimerStep();
  void ArmAutoSendTimer();
  void SendToRadio();
  // A radio's text with its groups resolved, nothing cut.
  QString ExpandRadioCWText(const QString& S);
  void PrepareQueuedText(TCWPTTPortType Type);
  void SaveQSO();
  void PaintSent(int From, int To, bool Sent);

  TCWFormPeer& FPeer;
  QColor FSendTextColor = QColor(0xC0, 0xC0, 0xC0);
  bool FPause = false;
  int FTXDelay = 200;
  int FRXDelay = 0;
  int FCountSymbolToTx = 1;
  int FNumberStyle = 0;
  quint8 FMacrosAfterRX = 0;
  int FAutoCQTag = 0;
  int FAutoCQInt = 10;
  bool FSpeedQuiet = false;
  int FMacroButtonWindow = -1;
  QWidget* FTopPanel = nullptr;
  // The keying the window was last set up for.
  TCWPTTPortType FShownPortType = cwpttNone;
};

// The CW window while it exists.
TCWForm* CWForm();
