#pragma once
// `TRecorderForm`, the main program's small control window for its QSO
// recorder program: "Rec", "Play", "Pause", "Stop" on a captionless panel
// that drags the window; the buttons follow the recorder's notices
// (TRecorderControl). The recorder program runs as long as the window. One
// window at most, reached through RecorderForm(). Main thread only.

#include "station/RecorderControl.h"

#include <QStyle>
#include <QWidget>

#include <memory>

class QToolButton;

class TRecorderForm : public QWidget {
  Q_OBJECT
public:
  explicit TRecorderForm(QWidget* Owner = nullptr);
  ~TRecorderForm() override;

  // Idle: "Rec" and "Play" usable, "Pause" and "Stop" not; busy the reverse.
  void ShowBusy(bool Busy);

  std::unique_ptr<TRecorderControl> Control;
  QWidget* RecorderPanel;
  QToolButton* RecButton;
  QToolButton* PlayButton;
  QToolButton* PauseButton;
  QToolButton* StopButton;

protected:
  void mousePressEvent(QMouseEvent* Event) override;

private:
  QToolButton* MakeButton(const char* Name, const QString& Caption, QStyle::StandardPixmap Icon);
};

TRecorderForm* RecorderForm();
// Registers the window class "TRecorderForm".
void RegisterRecorderForm();
