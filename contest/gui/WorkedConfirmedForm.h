#pragma once
// `TWorkedConfirmedForm`, "Worked/Confirmed": one worked/confirmed frame per
// chosen statistic, stacked in alphabetical order, following the active
// call. With "Hide statistic if Empty" a frame without QSOs shrinks to its
// caption line and the window's height follows. Main thread.

#include "contest/gui/WkdCfmFrame.h"

#include <QWidget>

#include <vector>

class QMenu;

// The least height of an expanded frame.
inline constexpr int LeastFrameHeight = 37;
// The height of an expanded frame until the operator sizes the window: a
// caption and a grid whose first rows can be read.
inline constexpr int DefaultFrameHeight = 150;

class TWorkedConfirmedForm : public QWidget, private TWkdCfmOwner {
public:
  explicit TWorkedConfirmedForm(TWkdCfmPeer& Peer, QWidget* Owner = nullptr);
  ~TWorkedConfirmedForm() override;

  // The settings key of the shown statistics of the open log.
  static QString StatisticsKey(TWkdCfmPeer& Peer);
  // Rebuilds every frame from the stored list ("DXCC" when none).
  void CreateStatistic();
  void ClearStatistic();
  void StartStatistic(const QString& StatisticName);
  void StopStatistic(const QString& StatisticName);
  void BandModeChangeProc();
  void SetTimerInterval(int Milliseconds);
  void AddStatistic() override;
  // Shows Names (none: "DXCC" with a warning), writes the list and rebuilds.
  void SetStatistics(const QStringList& Names);
  void HideStatistic(QWidget* Frame) override;
  void HideStatisticIfEmpty(bool Hide) override;
  // May the window take NewHeight (its panel's client height)?
  bool CanResize(int NewHeight) const;

  const std::vector<TWkdCfmFrame*>& Frames() const { return FFrames; }
  QStringList StatisticsWindow() const { return FStatisticsWindow; }
  int FrameHeight() const override { return FFrameHeight; }

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  // ---- TWkdCfmOwner, for the frames
  void SetFrameHeight(int Height) override { FFrameHeight = Height; }
  void FrameResized(int Delta) override;
  void ToggleStayOnTop() override;
  QColor TitleColor() const override { return FFrameTitleColor; }
  QColor MarkerColor() const override { return FFrameColor; }
  void ChooseColor(bool Title) override;

  TWkdCfmPeer& FPeer;
  // The frames a start or stop of StatisticName reaches: all for an empty
  // name, the call-keyed ones for "Call", else the one of that name.
  std::vector<TWkdCfmFrame*> SelectedFrames(const QString& StatisticName) const;
  void LayoutFrames();
  void WriteStatistics() const;

  QStringList FStatisticsWindow;
  std::vector<TWkdCfmFrame*> FFrames;
  int FFrameHeight = DefaultFrameHeight;
  QColor FFrameTitleColor;
  QColor FFrameColor;
  bool FHideIfEmpty = false;
  bool FResizeRulesOn = true;
  QMenu* FMainPopupMenu;
};

// Registers the window class "TWorkedConfirmedForm"; the open window is
// reachable through WorkedConfirmedForm().
void RegisterWorkedConfirmedForm(TWkdCfmPeer& Peer);
TWorkedConfirmedForm* WorkedConfirmedForm();
