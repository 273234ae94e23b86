#pragma once
// `TGlobeForm`: the globe window, turned by dragging with the left mouse
// button or, with "Autorotate", to the DX station by ShowDXOnMaps. Main
// thread only; one window at a time (GlobeForm()).

#include "refdata/GlobeMap.h"
#include "refdata/gui/VirtualMapForm.h"

class TGlobeForm : public TVirtualMapForm {
public:
  explicit TGlobeForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TGlobeForm() override;

  QAction* AutoRotateMenu;

  TGlobePicture& Globe() const { return static_cast<TGlobePicture&>(Picture()); }

protected:
  void ReadSettings() override;
  void PanelMouseDown(QMouseEvent* Event) override;
  void PanelMouseMove(QMouseEvent* Event) override;
  void PanelMouseUp(QMouseEvent* Event) override;

private:
  bool FDragging = false;
  QPoint FLastPoint;
};

// The open window, or null.
TGlobeForm* GlobeForm();
