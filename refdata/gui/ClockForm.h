#pragma once
// `TClockForm`, "Clock": a bare picture of UTC, and optionally the local time
// below it, in large digits from the clock skin (Skins/<Clock/Skin>/ of the
// program folder), redrawn every 400 ms. The right button's menu shows the
// local time, checks the clock against the time server and closes the
// window. Main thread; one window at a time (ClockForm()).

#include "refdata/ClockDigits.h"
#include "refdata/gui/BareToolForm.h"

#include <QTimer>

class QAction;

// A time synchronisation's hint, shown for 3 s at the main window's top-left
// corner; nothing without a main window.
void ShowTimeSyncHint(const QString& Text);

class TClockForm : public TBareToolForm {
public:
  // ProgramFolder holds Skins/; ViewSettings keeps the window's place.
  TClockForm(const QString& ProgramFolder, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TClockForm() override;

  TClockStrip Strip;  // AllDigits, DigitWidth, DotsWidth
  QImage ClockDigits;
  QTimer ClockTimer;
  QAction* ShowLocalTimeMenu;
  QAction* SynchronizeMenu;
  QAction* CloseMenu;

  // Composes the picture for Now and sizes the window to it.
  void DrawClock(const QDateTime& Now);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
};

TClockForm* ClockForm();
// The skin folder of the main settings' Clock/Skin (default "Default").
QString ClockSkinFolder(const QString& ProgramFolder);
