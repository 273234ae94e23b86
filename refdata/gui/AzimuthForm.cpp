#include "refdata/gui/AzimuthForm.h"

#include "Utils/GlobalVariable.h"
#include "controls/gui/PanelQZ.h"

#include <QAction>
#include <QMouseEvent>
#include <QPointer>

namespace {

QPointer<TAzimuthForm> GAzimuthForm;

}  // namespace

TAzimuthForm* AzimuthForm()
{
  return GAzimuthForm.data();
}

TAzimuthForm::TAzimuthForm(TQZIniFile* ViewSettings, QWidget* Parent)
    : TVirtualMapForm(QStringLiteral("AzimuthForm"), std::make_unique<TAzimuthPicture>(), 5, ViewSettings, Parent)
{
  setWindowTitle(QStringLiteral("Azimith"));
  setStyleSheet(QStringLiteral("TAzimuthForm { background: rgb(133, 133, 133); }"));
  GAzimuthForm = this;
  DrawAzimuthMenu = AddCheckItem(QStringLiteral("DrawAzimuthMenu"), QStringLiteral("Draw Azimuth"));
  connect(DrawAzimuthMenu, &QAction::triggered, this, [this](bool Checked) {
    Azimuth().Options.DrawAzimuth = Checked;
    FormResize();
  });
  RestoreState({QStringLiteral("DrawAzimuthMenu.Checked")});
  Azimuth().Options.DrawAzimuth = DrawAzimuthMenu->isChecked();
  CentreOnOwnStation();
}

void TAzimuthForm::CentreOnOwnStation()
{
  Azimuth().Center_Lat = MyData.HomeCoordinate.Lat;
  Azimuth().Center_Lon = MyData.HomeCoordinate.Lon;
}

void TAzimuthForm::showEvent(QShowEvent* Event)
{
  CentreOnOwnStation();
  TVirtualMapForm::showEvent(Event);
  FormResize();
}

void TAzimuthForm::PanelMouseDown(QMouseEvent* Event)
{
  double lat = 0;
  double lon = 0;
  if (Event->button() != Qt::LeftButton ||
      !Azimuth().PanelToLatLon(Event->position().toPoint(), FormPanel->size(), lat, lon)) {
    return;
  }
  Azimuth().Center_Lat = lat;
  Azimuth().Center_Lon = lon;
  FormResize();
}
