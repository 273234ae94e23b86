#pragma once
// `TSolarIndexMapForm`, "Solar index map": one propagation picture from the
// web, chosen in its menu among 21 addresses. One download runs at a time,
// its progress in the status bar; with "Auto set window size as in stock
// image" the window takes the picture's size. The checks and the size are
// kept per view. Main thread; one window at a time.

#include "controls/gui/CaptionPanelQZ.h"
#include "refdata/SolarPictures.h"

#include <QList>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TQZIniFile;

class TSolarIndexMapForm : public TCaptionPanelForm {
public:
  explicit TSolarIndexMapForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TSolarIndexMapForm() override;

  QLabel* SolarMapImage;
  QStatusBar* StatusBar;
  QMenu* MapMenu;
  QAction* AutoSizeMenu;
  QList<QAction*> PictureMenus;

  // Checks the item and downloads its picture.
  void PictureMenuClick(QAction* Item);
  // Shows the downloaded bytes; false when they are no picture.
  bool ShowPicture(const QByteArray& Data);
  bool Downloading() const;

protected:
  void showEvent(QShowEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  void DownloadEnded();

  TQZIniFile* FViewSettings;
  std::unique_ptr<TSolarPictureDownload> FDownload;
};

TSolarIndexMapForm* SolarIndexMapForm();
