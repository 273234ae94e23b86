#pragma once
// `TMapForm`, "World map": the flat world map window, dragged sideways
// (wrapping round) and up and down with the left mouse button. Main thread
// only; one window at a time (MapForm()).

#include "refdata/FlatMap.h"
#include "refdata/gui/VirtualMapForm.h"

class TMapForm : public TVirtualMapForm {
public:
  explicit TMapForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TMapForm() override;

  TFlatMapPicture& Map() const { return static_cast<TFlatMapPicture&>(Picture()); }

protected:
  void ReadSettings() override;
  void PanelMouseDown(QMouseEvent* Event) override;
  void PanelMouseMove(QMouseEvent* Event) override;

private:
  QPoint FDragStart;
  int FDragLeftSdvig = 0;
  int FDragTopSdvig = 0;
};

// The open window, or null.
TMapForm* MapForm();
