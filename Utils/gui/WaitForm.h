#pragma once
// The wait window: one modeless window with a line of text, an optional
// progress line with a bar and an optional "Break" button, on top of every
// other window while they are disabled. Any main-thread code raises it with
// the routines below and polls the break request; the HTTP request thread
// posts download (1324) and upload (1325) byte counts to WaitFormHandle().
// Main thread only; there is at most one wait window.

#include "Utils/WaitProgress.h"
#include "platform/MessageBus.h"

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TWaitForm : public QWidget {
public:
  // Progress messages, each with WParam the total bytes and LParam those done.
  static constexpr unsigned cDownloadProgressMessage = 1324;
  static constexpr unsigned cUploadProgressMessage = 1325;

  TWaitForm();
  ~TWaitForm() override;

  QFrame* MainPanel;
  QFrame* BreakButtonPanel;
  QPushButton* BreakButton;
  QWidget* LabelPanel;
  QFrame* ProgressPanel;
  QLabel* ProgressLabel;
  QLabel* DopProgressLabel;
  QProgressBar* ProgressBar;

  bool FLocked = false;
  bool BreakeRequest = false;

  QString Text() const { return FText; }
  // Shows Text: the window grows with it and the "Break" button stays centred.
  void SetText(const QString& Value);
  // The font in which the text is measured and drawn.
  const QFont& TextFont() const { return FTextFont; }
  TWindowHandle Handle() const { return FHandle; }
  // The height of the panels that show.
  void FitHeight();

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void PaintLabelPanel();

  QString FText;
  QFont FTextFont;
  TWindowHandle FHandle = 0;
};

// The wait routines, main thread only.
void CreateWaitForm();
void HideWaitForm();
// Shows Text ("-" keeps the current one) without progress line; the break request.
bool ShowWaitForm(const QString& Text, bool ShowBreakButton);
// Text and progress line, at most every 500 ms; the break request, or false
// when the call was dropped or the window is locked.
bool UpdateWaitProgress(const QString& Text, bool ShowBreakButton, qint64 Position, qint64 Total,
                        const QString& UnitText);
bool StartWaitProgress(int Total);
bool StepWaitProgress(const QString& Text, bool ShowBreakButton);
// Hides the window, then shows Text1 + total + CR LF + Text2 + steps done.
void HideWaitFormWithCount(const QString& Text1, const QString& Text2, const QString& Caption);
void LockWaitForm();
void UnlockWaitForm();

// The current wait window, or null.
TWaitForm* WaitForm();
// Its window handle for the progress messages; 0 when there is none.
TWindowHandle WaitFormHandle();
// The start-up window below which the wait window appears while it exists.
void SetWaitFormStartupWindow(QWidget* Window);
