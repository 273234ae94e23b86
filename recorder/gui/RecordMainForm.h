#pragma once
// `TRecordMainForm`, the QSO recorder's window ("QsoRecorder"): input and
// output device lists, the 20 recording formats, Rec, Play, Stop and Pause,
// the position gauge, the level bar and the position text; an icon in the
// notification area shows or hides it and carries the menu "Stay on top",
// "Show"/"Hide", "Exit". Settings in INI/Recorder.ini of the working
// folder. Main thread only.

#include "recorder/RecorderEngine.h"

#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class TQZIniFile;

class TRecordMainForm : public QWidget {
  Q_OBJECT
public:
  TRecordMainForm(const QString& WorkingFolder, QWidget* Parent = nullptr);
  ~TRecordMainForm() override;

  TRecorderEngine Engine;
  QComboBox* RecDeviceComboBox;
  QComboBox* PlayDeviceComboBox;
  QComboBox* FormatComboBox;
  QPushButton* RecButton;
  QPushButton* PlayButton;
  QPushButton* StopButton;
  QPushButton* PauseButton;
  QProgressBar* PositionGauge;
  QProgressBar* LevelProgressBar;
  QLabel* PosLabel;
  QMenu* PopupMenu;

protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

private:
  void BuildControls();
  void BuildTray();
  void ShowState();
  void ShowLevel(qint64 PositionMs, int Level);
  void ToggleVisible();

  std::unique_ptr<TQZIniFile> FSettings;
  QSystemTrayIcon* FTray = nullptr;
  QAction* FShowHide = nullptr;
  QAction* FStayOnTop = nullptr;
};
