#pragma once
// `TVirtualMapForm`: the base of the three map windows (flat map, globe,
// azimuthal map). It owns the window's picture (`TMapPicture`), the drawing
// panel, the zoom bar, the shadow timer and the pop-up menu's check items,
// rebuilds the land picture on resize, zoom and the timer, and composes the
// overlay on every paint. `ShowDXOnMaps` and `RefreshMaps` are the entry
// points the rest of the program calls. Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "refdata/MapPicture.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMouseEvent;
class QScrollBar;
class QStatusBar;
class TPanelQZ;
class TQZIniFile;

// What the map windows ask of the program, at each paint.
class TMapsPeer {
public:
  virtual ~TMapsPeer() = default;
  // The spot-frequency tolerance in Hz (the spot settings').
  virtual quint32 FreqSpotDelta() const = 0;
};

class TVirtualMapForm : public TCaptionPanelForm {
public:
  ~TVirtualMapForm() override;

  // Without a peer no spot counts as on the radio's frequency.
  void SetPeer(const TMapsPeer* Peer) { FPeer = Peer; }

  TPanelQZ* FormPanel;
  QStatusBar* StatusBar;
  QScrollBar* ZoomScrollBar;
  QTimer Timer;
  QMenu* MainPopupMenu;
  QAction* DrawShadowMenu;
  QAction* ShowPrefixMenu;
  QAction* ShowCallsMenu;
  QAction* ShowAzimuthMenu;

  // The window's picture; WorldBitMap is its land picture.
  TMapPicture& Picture() const { return *FPicture; }
  QImage& WorldBitMap() { return FPicture->WorldBitMap; }

  // The four operations of the projection, as the picture gives them.
  void PasteToCanvas(QPainter& Canvas, const QImage& TempBitMap);
  void DrawPoint(QPainter& Canvas, const TCoordinate& Coord);
  void DrawCallToCallLine(QPainter& Canvas, const TCoordinate& FromCoord, const TCallMapData& ToCall,
                          bool ShowToCallLabel, double& Distance, double& Azimuth);
  bool Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const;

  // Composes the overlay on a copy of the land picture, sets the window
  // caption and paints the result onto Canvas (the panel's).
  void DrawMap(QPainter& Canvas, bool ShowPrefix);
  // Rebuilds the land picture for the panel's size and repaints; false when
  // the panel is too small (the picture is kept).
  bool FormResize();
  double Zoom() const { return FPicture->FZoom; }
  // Clamped to 1..the window's maximum; a change rebuilds the picture.
  void SetZoom(double Value);
  // False when the world map could not be loaded: the window closes itself.
  bool WorldMapLoaded() const { return FWorldMapLoaded; }

protected:
  // Name is the window's component name ("MapForm"), MaxZoom its zoom limit,
  // ExtraChecks the persisted check items besides the four common ones.
  TVirtualMapForm(const QString& Name, std::unique_ptr<TMapPicture> Picture, double MaxZoom, TQZIniFile* ViewSettings,
                  QWidget* Parent);
  // Runs the create action of the window state with the persisted checks;
  // the derived window calls it once its own items exist.
  void RestoreState(const QStringList& ExtraChecks);
  QAction* AddCheckItem(const QString& Name, const QString& Caption);
  TQZIniFile* ViewSettings() const { return FViewSettings; }
  void UpdateOptions();

  // Reads the window's own settings besides the zoom (RestoreState runs it;
  // each window writes its own in its destructor).
  virtual void ReadSettings() {}
  virtual void PanelMouseDown(QMouseEvent* Event);
  virtual void PanelMouseMove(QMouseEvent* Event);
  virtual void PanelMouseUp(QMouseEvent* Event);
  // The position hint of the map point under PanelPoint, measured from the
  // own station; nothing off the map.
  void ShowPositionHint(QPoint PanelPoint);

  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void ZoomScrolled(int Position);
  void ShadowClicked();

  std::unique_ptr<TMapPicture> FPicture;
  const TMapsPeer* FPeer = nullptr;
  TQZIniFile* FViewSettings;
  double FMaxZoom;
  bool FWorldMapLoaded = false;
  QStringList FPropList;
};

// Sets the DX station of the maps (the store tells the outside-map programs
// whether or not a map window is open) and updates the open windows.
void ShowDXOnMaps(const QString& Call, double Lat, double Lon);
// Repaints every existing map window, shown or hidden.
void RefreshMaps();
// Rebuilds and repaints the open map windows (the main form's MapsRedraw).
void RedrawMaps();
// Registers TMapForm, TGlobeForm and TAzimuthForm with the window factory,
// each with the program's peer; the windows repaint when the store's lists
// change, and are the main form's MapsRedraw.
void RegisterMapForms(std::function<TQZIniFile*()> ViewSettingsOf, const TMapsPeer* Peer);
