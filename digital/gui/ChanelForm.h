#pragma once
// `TChanelForm` ("Chanel k"), the window of one MMVARI receive sub-channel
// 1..4: its own receive pane fed from its own buffer every 100 ms (calls
// marked like the terminal's), and a status bar with the channel's mode
// (a click chooses another), signal-to-noise and carrier. The MMVARI engine
// reaches the windows through TChanelWindows; GetChanelForm makes a window
// on first use.
// Window 1 has no owner, windows 2..4 belong to the terminal window.
// Main thread only, except the buffer, which takes text from any thread.

#include "Utils/LockRes.h"
#include "digital/MMVARIEngine.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QMenu;
class QTimer;
class TEditQZ;
class TMMVARI;

class TChanelForm : public QWidget {
public:
  TChanelForm(int Channel, QWidget* Owner);
  ~TChanelForm() override;

  int Channel() const { return FChannel; }
  void SetStatusText(int Panel, const QString& Text);
  QString StatusText(int Panel) const;
  // Moves the buffer into the pane (the 100 ms timer).
  void RXTimerTimer();

  TThreadsafeString ReceivedStr;
  TEditQZ* RxWindow = nullptr;
  QMenu* ModePopupMenu = nullptr;
  std::array<QLabel*, 3> StatusPanels{};
  bool KeyMouseDown = false;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  class TPaneText;
  void FillModeMenu();

  const int FChannel;
  std::unique_ptr<TPaneText> FPane;
  QTimer* RXTimer = nullptr;
};

// The MMVARI control of the open MMVARI engine; null when none is open.
TMMVARI* OpenMMVARIControl();
// Sub-channel window k, made when missing; null for k outside 1..4.
TChanelForm* GetChanelForm(int Channel);
// The window k when it exists.
TChanelForm* FindChanelForm(int Channel);
// Frees all four ("Close all chanel", closing the engine).
void FreeChanelForms();

// The four windows as the MMVARI engine sees them.
class TChanelWindows final : public TMMVARIChannels {
public:
  void AddText(int Channel, const QString& Text) override;
  void SetStatus(int Channel, int Panel, const QString& Text) override;
  bool IsOpen(int Channel) const override { return FindChanelForm(Channel) != nullptr; }
  void FreeAll() override { FreeChanelForms(); }
};
