#pragma once
// `TWWLocMapForm`, "WW Locators": a world picture with the 18 x 18 grid of
// Maidenhead fields, the fields worked and confirmed in the open log tinted;
// a double click zooms into one field's 10 x 10 squares, Escape or a second
// double click returns, the arrow keys move the zoomed field. The fields are
// read on the window's query thread; the old tints stay until the new ones
// arrive. Main thread.

#include "contest/LogQueryRunner.h"
#include "contest/WWLocMap.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class TWkdCfmPeer;

class TWWLocMapForm : public QWidget {
public:
  explicit TWWLocMapForm(TWkdCfmPeer& Peer, QWidget* Owner = nullptr);
  ~TWWLocMapForm() override;

  // Loads the picture; false (reported, grey map) when it cannot be loaded.
  bool LoadMap(const QString& FileName);
  // Starts reading the fields; the caption and tints follow when they come.
  void ShowLocators();
  // The fields of the last ShowLocators are still being read.
  bool Computing() const { return FRunner.Busy(); }
  // Zooms into the field of the map point, or back to the world view.
  void MapDoubleClick(const QPoint& Point);
  void MapKey(int Key);
  QString BigWWLoc() const { return FBigWWLoc; }
  QString Caption() const { return windowTitle(); }
  const QImage& DrawMapBmp() const { return FDrawMapBmp; }
  QWidget* FormPanel() const { return FFormPanel; }
  const QVector<int>& LinesX() const { return FLinesX; }
  const QVector<int>& LinesY() const { return FLinesY; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  TWkdCfmPeer& FPeer;
  void DrawMap();
  void ShowCounts(const QString& Field, const TWWLocCounts& Counts);
  TWWLocMapChoice CurrentChoice();
  void ChooseColor(QPushButton* Button);
  // The check lists, colours and confirmation kinds in the view settings.
  void ReadChoices();
  void WriteChoices() const;

  QImage FSrcMapBmp;
  QImage FDrawMapBmp;
  double FSrcMapWtoH = 0;
  QString FBigWWLoc;
  TWWLocCounts FCounts;
  QString FCountsField;  // the view FCounts belong to
  QVector<int> FLinesX;
  QVector<int> FLinesY;
  TDatePeriod FDatePeriod;
  QListWidget* FBandEdit;
  QListWidget* FModeEdit;
  QCheckBox* FQSLCheckBox;
  QCheckBox* FLoTWCheckBox;
  QCheckBox* FeQSLCheckBox;
  QCheckBox* FClublogCheckBox;
  QPushButton* FCfmColorBox;
  QPushButton* FWkdColorBox;
  QWidget* FFormPanel;
  QMenu* FMenu;
  TLogQueryRunner FRunner;
};

void RegisterWWLocMapForm(TWkdCfmPeer& Peer);
