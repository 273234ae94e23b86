#pragma once
// `TFreqForm`, the frequency window: the active radio's frequency in large
// seven-segment digits (two rows while transmit and receive differ), tuned
// by clicking or wheeling over a digit; mode, split, RIT/XIT and VFO labels
// beside them; below, buttons for modes, bands and macros kept in
// INI/FreqFormMacros.ini. No caption bar: the body drags the window. One
// window at most, reached through FreqForm(); the main form refreshes it
// (GlobalCatProc, ModeChangeProc) while it is open. Main thread only.

#include "Utils/ColorFontText.h"
#include "station/FreqWindow.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class TColorButtonQZ;
class TFreqLEDLabel;
class TQZIniFile;
class TTrxData;

class TFreqForm : public QWidget {
  Q_OBJECT
public:
  explicit TFreqForm(QWidget* Owner = nullptr);
  ~TFreqForm() override;

  // Refreshes everything from the active radio.
  void GlobalCatProc();
  // Refreshes the mode label only.
  void ModeChangeProc();
  // The lock sign follows the frequency lock.
  void ShowLockSign(bool Locked);
  // Reads every button's caption, colour and font from FreqFormINI.
  void ReadButtonLooks();
  // Stacks the visible button groups and places their buttons.
  void ArrangeButtonPanel();
  // A left click on a button (what a click on it does).
  void ButtonClick(TColorButtonQZ* Button);
  // A button press or wheel turn on a display.
  void DisplayStep(TFreqLEDLabel* Display, quint64 Step, bool Up);
  // A right click on a button: the macro editor for it.
  void EditButton(TColorButtonQZ* Button);
  // The hint over a button: its stored macro text, or "nil".
  QString ButtonHint(const TColorButtonQZ* Button) const;

signals:
  // A macro line for the main form's key commands.
  void KeyCommand(const QString& Command);
  // A right click on the window (not on its mode label): the band and mode
  // selection dialog.
  void BandModeSelectWanted();

public:
  std::unique_ptr<TQZIniFile> FreqFormINI;
  TFreqLEDLabel* RXFreqLabel = nullptr;
  TFreqLEDLabel* TXFreqLabel = nullptr;

  QWidget* FreqPanel;
  QWidget* InfoPanel;
  QLabel* ModeLabel;
  QLabel* SplitLabel;
  QLabel* RitOnLabel;
  QLabel* XitOnLabel;
  QLabel* RitXitValueLabel;
  QLabel* VfoLabel;
  QLabel* MenuPanel;
  QWidget* FreqGridPanel;
  QWidget* RXTXPanel;
  QLabel* RXShape;
  QLabel* TXShape;
  QLabel* TrxKeyboardControlLabel;
  QLabel* LockFreqLabel;
  QSplitter* FreqHeightSplitter;
  QWidget* ButtonPanel;
  QGroupBox* ModesGroupBox;
  QGroupBox* BandsGroupBox;
  QGroupBox* MacrosGroupBox;
  std::vector<TColorButtonQZ*> Buttons;
  QMenu* MainPopupMenu;
  QMenu* ModeMenu;
  QAction* ModePanelVisibleMenu;
  QAction* BandPanelVisibleMenu;
  QAction* MacrosButtonVisible;
  QAction* ShowButtonHintMenu;
  QAction* ReverseFreqMouseButton;
  QAction* RXFreq_SegUnvisibleShowMenu;
  QAction* TXFreq_SegUnvisibleShowMenu;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildFreqPanel();
  void BuildButtonPanel();
  void BuildMainPopupMenu();
  void AddDisplayMenu(const QString& Side);
  QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Caption);
  // One display, or two while transmit and receive differ.
  void ArrangeDisplays(bool Split);
  TFreqLEDLabel* MakeDisplay(const QString& Name);
  void ApplyDisplaySettings(TFreqLEDLabel* Display);
  TFreqLEDLabel* DisplayOfSide(const QString& Side) const;
  void PickColor(const QString& Side, const char* Key, TColor Default);
  void AskDigits(const QString& Side);
  void ShowModeMenu();
  void RefreshMinimumSize();
  bool HandleBodyMouse(QObject* Watched, QMouseEvent* Event);
};

// The open window, null when there is none.
TFreqForm* FreqForm();
