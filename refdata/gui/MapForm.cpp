/*
 * A flat map view that is moved by two shifts, kept in the view settings between sessions. A left
 * press records the point and the shifts, and each move with the button held works out new shifts
 * from that record and repaints.
 */
#include "refdata/gui/MapForm.h"

#include "Utils/IniFile.h"
#include "controls/gui/PanelQZ.h"

#include <QMouseEvent>
#include <QPointer>

namespace {

QPointer<TMapForm> GMapForm;
const QString Section = QStringLiteral("MapForm");

}  // namespace

TMapForm* MapForm()
{
  return GMapForm.data();
}

TMapForm::TMapForm(TQZIniFile* ViewSettings, QWidget* Parent)
    : TVirtualMapForm(Section, std::make_unique<TFlatMapPicture>(), 5, ViewSettings, Parent)
{
  setWindowTitle(QStringLiteral("World map"));
  setStyleSheet(QStringLiteral("TMapForm { background: rgb(160, 160, 160); }"));
  GMapForm = this;
  RestoreState({});
}

TMapForm::~TMapForm()
{
  if (ViewSettings()) {
    ViewSettings()->WriteInteger(Section, QStringLiteral("LeftSdvig"), Map().LeftSdvig);
    ViewSettings()->WriteInteger(Section, QStringLiteral("TopSdvig"), Map().TopSdvig);
  }
}

void TMapForm::ReadSettings()
{
  Map().LeftSdvig = ViewSettings()->ReadInteger(Section, QStringLiteral("LeftSdvig"), 0);
  Map().TopSdvig = ViewSettings()->ReadInteger(Section, QStringLiteral("TopSdvig"), 0);
}

void TMapForm::PanelMouseDown(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton) {
    FDragStart = Event->position().toPoint();
    FDragLeftSdvig = Map().LeftSdvig;
    FDragTopSdvig = Map().TopSdvig;
  }
}

void TMapForm::PanelMouseMove(QMouseEvent* Event)
{
  const QPoint point = Event->position().toPoint();
  if (!Event->buttons().testFlag(Qt::LeftButton)) {
    ShowPositionHint(point);
    return;
  }
  // Counted from the press, not from the last move: pressed at x 200 with shift 30, a move to 180
  // gives 50. The vertical sign is the opposite, so moving down raises TopSdvig.
  Map().LeftSdvig = FDragLeftSdvig + FDragStart.x() - point.x();
  Map().TopSdvig = point.y() + FDragTopSdvig - FDragStart.y();
  // A drag can run past the map's limits, so the shifts are normalised before the repaint.
  Map().NormaliseShifts(FormPanel->height());
  FormPanel->update();
}
