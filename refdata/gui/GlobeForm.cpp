/*
 * A globe view whose two angles follow the mouse and are kept in the view settings between
 * sessions. A left press starts a drag, each move turns the globe by the step since the last
 * event, and the release ends it; without a drag, a move shows the position hint.
 */
#include "refdata/gui/GlobeForm.h"

#include "Utils/IniFile.h"

#include <QAction>
#include <QMouseEvent>
#include <QPointer>

namespace {

QPointer<TGlobeForm> GGlobeForm;
const QString Section = QStringLiteral("GlobeForm");

}  // namespace

TGlobeForm* GlobeForm()
{
  return GGlobeForm.data();
}

TGlobeForm::TGlobeForm(TQZIniFile* ViewSettings, QWidget* Parent)
    : TVirtualMapForm(Section, std::make_unique<TGlobePicture>(), 3, ViewSettings, Parent)
{
  setWindowTitle(QString());
  setStyleSheet(QStringLiteral("TGlobeForm { background: rgb(160, 160, 160); }"));
  // A QPointer, so GlobeForm() returns null by itself once the window is destroyed.
  GGlobeForm = this;
  AutoRotateMenu = AddCheckItem(QStringLiteral("AutoRotateMenu"), QStringLiteral("Autorotate"));
  // Must follow AddCheckItem: the state restored here includes that item's tick.
  RestoreState({QStringLiteral("AutoRotateMenu.Checked")});
}

TGlobeForm::~TGlobeForm()
{
  if (ViewSettings()) {
    ViewSettings()->WriteInteger(Section, QStringLiteral("Gradient_Alfa"), Globe().Gradient_Alfa);
    ViewSettings()->WriteInteger(Section, QStringLiteral("Gradient_Beta"), Globe().Gradient_Beta);
  }
}

void TGlobeForm::ReadSettings()
{
  Globe().Gradient_Alfa = ViewSettings()->ReadInteger(Section, QStringLiteral("Gradient_Alfa"), 0);
  Globe().Gradient_Beta = ViewSettings()->ReadInteger(Section, QStringLiteral("Gradient_Beta"), 0);
}

void TGlobeForm::PanelMouseDown(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton) {
    FDragging = true;
    FLastPoint = Event->position().toPoint();
  }
}

void TGlobeForm::PanelMouseUp(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton) {
    FDragging = false;
  }
}

void TGlobeForm::PanelMouseMove(QMouseEvent* Event)
{
  const QPoint point = Event->position().toPoint();
  if (!FDragging) {
    ShowPositionHint(point);
    return;
  }
  // Old point minus new: dragging from x 100 to 110 turns by -10.
  Globe().Turn(FLastPoint.x() - point.x(), FLastPoint.y() - point.y());
  FLastPoint = point;
  FormResize();
}
