#pragma once
// `TAzimuthForm`, "Azimith": the azimuthal map window, centred on the own
// station when shown and on any point the operator clicks. Main thread only;
// one window at a time (AzimuthForm()).

#include "refdata/AzimuthMap.h"
#include "refdata/gui/VirtualMapForm.h"

class TAzimuthForm : public TVirtualMapForm {
public:
  explicit TAzimuthForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);

  QAction* DrawAzimuthMenu;

  TAzimuthPicture& Azimuth() const { return static_cast<TAzimuthPicture&>(Picture()); }
  // The centre becomes the own station's position (rebuilt by the caller).
  void CentreOnOwnStation();

protected:
  void PanelMouseDown(QMouseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
};

// The open window, or null.
TAzimuthForm* AzimuthForm();
